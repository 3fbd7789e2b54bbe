// vexo-ctl: command-line companion of the player, on the same camera link.
#include "CtlCommand.h"
#include "CtlCommandLine.h"

#include "LinkSettings.h"
#include "VerboseLogging.h"

#include <QLoggingCategory>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PrintHelp()
{
    // This text is a printf format, so a percent sign added to it must be doubled.
    std::printf("usage: vexo-ctl [--verbose] COMMAND ARGUMENTS...\n"
                "       vexo-ctl COMMAND --help\n"
                "       vexo-ctl --help | --version\n\n"
                "Talks to a camera's resource service (TCP port 22136), or to a VEXO USB or IEEE-1394\n"
                "camera on this machine through its device node (get and set). The login password is\n"
                "the player's link setting (default used when none is set).\n\n");
    // The same table main searches for a command, so a command added there shows up in the help as
    // well.
    for (const auto& command : CtlCommands())
        std::printf("vexo-ctl %s %s\n%s\n\n", command.name, command.usage, command.help);
    std::printf("Exit status: 0 success, 1 the camera answered an error code, 2 bad command line\n"
                "(also a key the camera's table lacks, a recording's file name not ending in .mkv or\n"
                "naming a file that exists, without --force), 3 local failure (no connection, no answer within the time limit, unresolvable\n"
                "host, unexpected answer). Failures print one line on standard error that names\n"
                "what happened (no answer within the time limit, closed early, malformed...); a\n"
                "camera's refusal reads \"camera refused with code N\", with what the code means\n"
                "where it has a meaning (170: login required; 160 to a button: buttons go over telnet).\n\n"
                "Camera text on a terminal: control characters, bytes that are not UTF-8 and the\n"
                "backslash are shown escaped (\\x1b, \\\\), never raw. Piped or redirected output\n"
                "is the camera's bytes unchanged, for scripts.\n"
                "--verbose prints the diagnostic lines of the link and the video libraries (GStreamer's\n"
                "own warnings and errors among them) on standard error; QT_LOGGING_RULES=\n"
                "\"vexo.link.bytes.debug=true\" (or VEXO_LINK_DEBUG=1) adds the bytes on the wire.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    // Recognised as the first word alone, before --verbose is stripped.
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vexo-ctl 2.1.4\n");
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--verbose") == 0) {
        EnableVerboseLogging();
        // Dropping the switch puts the command at argv[1] in both cases, which everything below
        // relies on; argv[0] is not read again.
        --argc;
        ++argv;
    } else {
        // Every failure gets one line of vexo-ctl's own; the libraries' warnings (GStreamer's
        // errors among them) are diagnostics, for --verbose. QT_LOGGING_RULES still decides.
        QLoggingCategory::setFilterRules(QStringLiteral("vexo.*.warning=false"));
    }
    // The final 0 keeps a value the user has already set. It is done before a command runs, so
    // that the variable is there when the library is used.
    setenv("AVAHI_COMPAT_NOWARN", "1", 0);
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        // Help printed for want of a command counts as a bad command line, so a script that left
        // it out sees a failure.
        return argc < 2 ? kCtlUsageError : 0;
    }
    for (const auto& command : CtlCommands()) {
        // Compared as std::string, by content; two char pointers would compare addresses.
        if (command.name == std::string(argv[1])) {
            // argc is at least 2 here, so this range is valid, and empty when nothing follows the
            // command.
            const std::vector<std::string> arguments(argv + 2, argv + argc);
            if (AsksForHelp(arguments)) {
                std::fputs(CommandHelpText(command).c_str(), stdout);
                return 0;
            }
            // Loaded after the help check, which needs no settings, and before run, because the
            // video options take their default port from the current settings.
            SetLinkSettings(LinkSettings::LoadUserSettings());
            return command.run(arguments);
        }
    }
    std::fprintf(stderr, "vexo-ctl: unknown command %s (try --help)\n", argv[1]);
    return kCtlUsageError;
}
