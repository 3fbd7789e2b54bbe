#include "CPyrelle2App.h"
#include "CommandLine.h"
#include "QuitOnSignal.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // The DNS-SD browser uses avahi's compatibility library, which otherwise prints a warning
    // about itself on every start.
    setenv("AVAHI_COMPAT_NOWARN", "1", 0);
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
