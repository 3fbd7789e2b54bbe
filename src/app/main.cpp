#include "CPyrelle2App.h"
#include "CommandLine.h"
#include "QuitOnSignal.h"
#include "StartupDisplay.h"
#include "VerboseLogging.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// Prints what a line that starts nothing asks for; the exit status.
int Answer(const CommandLine& line)
{
    if (line.action == CommandLine::Action::Misuse) {
        std::fprintf(stderr, "vexo-player: %s\n", qPrintable(line.error));
        return kMisuseExitStatus;
    }
    std::fputs(qPrintable(line.output), stdout);
    return 0;
}

// The exit status when the line can be answered without the window, else none.
std::optional<int> AnswerWithoutDisplay(int argc, char* argv[])
{
    // A core application of its own, gone before the window's is made: the help text takes the
    // program's name from it.
    QCoreApplication core(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (NamesQtGuiOption(arguments))
        return std::nullopt;  // judged after QApplication has taken its own options
    const CommandLine line = ParseCommandLine(arguments);
    if (line.action == CommandLine::Action::Run)
        return std::nullopt;
    return Answer(line);
}

// Whether the display the window needs can be opened; says which one cannot. Qt's X plugin
// would otherwise end the program with an abort (a display not yet ready, or none given). The
// probe's connection stays open in `probe` until the caller has made the application.
bool DisplayOpens(int argc, char* argv[], std::optional<XDisplayProbe>& probe)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<QString> display = XDisplayToOpen(arguments, DisplayEnvironment::FromProcess());
    if (!display)
        return true;
    probe.emplace(*display);
    if (probe->Answers())
        return true;
    std::fprintf(stderr, "vexo-player: %s\n", qPrintable(CannotOpenDisplayMessage(*display)));
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    // The DNS-SD browser uses avahi's compatibility library, which otherwise prints a warning
    // about itself on every start.
    setenv("AVAHI_COMPAT_NOWARN", "1", 0);
    // --help, --version and a line that cannot be used are answered before any display is
    // opened, so they work on a terminal without one.
    if (std::optional<int> status = AnswerWithoutDisplay(argc, argv))
        return *status;
    std::optional<XDisplayProbe> probe;
    if (!DisplayOpens(argc, argv, probe))
        return kCannotStartExitStatus;
    QApplication application(argc, argv);
    probe.reset();
    QApplication::setApplicationVersion(QStringLiteral("2.1.4"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vexosystems.CameraPlayer"));
    const CommandLine line = ParseCommandLine(QApplication::arguments());
    if (line.action != CommandLine::Action::Run)
        return Answer(line);
    if (line.verbose)
        EnableVerboseLogging();

    QuitOnSignal quitOnSignal;
    CPyrelle2App app;
    if (!app.InitInstance(line.cameras, true, line.recording, line.wall))
        return kCannotStartExitStatus;
    QApplication::exec();
    return app.ExitInstance();
}
