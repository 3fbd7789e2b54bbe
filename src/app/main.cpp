#include "CPyrelle2App.h"
#include "CommandLine.h"
#include "QuitOnSignal.h"
#include "VerboseLogging.h"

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
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vexosystems.CameraPlayer"));
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    switch (line.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(qPrintable(line.output), stdout);
        return 0;
    case CommandLine::Action::Misuse:
        std::fprintf(stderr, "vexo-player: %s\n", qPrintable(line.error));
        return kMisuseExitStatus;
    case CommandLine::Action::Run:
        break;
    }
    if (line.verbose)
        EnableVerboseLogging();

    QuitOnSignal quitOnSignal;
    CPyrelle2App app;
    if (!app.InitInstance(line.cameras))
        return 1;
    QApplication::exec();
    return app.ExitInstance();
}
