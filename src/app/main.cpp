#include "CPyrelle2App.h"
#include "CommandLine.h"
#include "QuitOnSignal.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationVersion(QStringLiteral("2.1.4"));
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    if (!line.error.isEmpty()) {
        std::fprintf(stderr, "vexo-player: %s\n", qPrintable(line.error));
        return 2;
    }

    QuitOnSignal quitOnSignal;
    CPyrelle2App app;
    if (!app.InitInstance(line.cameras))
        return 1;
    QApplication::exec();
    return app.ExitInstance();
}
