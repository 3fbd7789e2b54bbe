// vexo-ctl: command-line companion of the player, on the same camera link.
#include "CtlCommand.h"

#include "LinkSettings.h"
#include "VerboseLogging.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PrintHelp()
{
    std::printf("usage: vexo-ctl [--verbose] COMMAND ARGUMENTS...\n"
                "       vexo-ctl --help | --version\n\n"
                "Talks to a camera's resource service (TCP port 22136), or to a VEXO USB camera on\n"
                "this machine through its video device node (get and set). The login password is\n"
                "the player's link setting (default used when none is set).\n\n");
    for (const auto& command : CtlCommands())
        std::printf("vexo-ctl %s %s\n%s\n\n", command.name, command.usage, command.help);
    std::printf("Exit status: 0 success, 1 the camera answered an error code, 2 bad command line,\n"
                "3 local failure (no connection, no answer within the time limit, unresolvable\n"
                "host, unexpected answer). Failures print one line on standard error that names\n"
                "what happened (no answer within the time limit, closed early, malformed...).\n\n"
                "Camera text on a terminal: control characters, bytes that are not UTF-8 and the\n"
                "backslash are shown escaped (\\x1b, \\\\), never raw. Piped or redirected output\n"
                "is the camera's bytes unchanged, for scripts.\n"
                "--verbose prints the link's diagnostic lines on standard error; QT_LOGGING_RULES=\n"
                "\"vexo.link.bytes.debug=true\" (or VEXO_LINK_DEBUG=1) adds the bytes on the wire.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("vexo-ctl 2.1.4\n");
        return 0;
    }
    if (argc >= 2 && std::strcmp(argv[1], "--verbose") == 0) {
        EnableVerboseLogging();
        --argc;
        ++argv;
    }
    setenv("AVAHI_COMPAT_NOWARN", "1", 0);
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        PrintHelp();
        return argc < 2 ? kCtlUsageError : 0;
    }
    for (const auto& command : CtlCommands()) {
        if (command.name == std::string(argv[1])) {
            SetLinkSettings(LinkSettings::LoadUserSettings());
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    std::fprintf(stderr, "vexo-ctl: unknown command %s (try --help)\n", argv[1]);
    return kCtlUsageError;
}
