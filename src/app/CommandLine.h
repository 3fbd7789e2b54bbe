#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What the command line asks of the program.
struct CommandLine {
    enum class Action {
        Run,      // start the window
        Help,     // print `output` on standard output, exit 0
        Version,  // print `output` on standard output, exit 0; nothing is started
        Misuse,   // print `error` on standard error, exit kMisuseExitStatus
    };
    Action action = Action::Run;
    std::vector<std::uint32_t> cameras;  // --camera ADDRESS, host byte order, in the given order
    QStringList wall;                     // --wall ADDRESS|DEVICE: the camera wall's tiles, in order
    bool verbose = false;                 // --verbose: every diagnostic category on
    QString recording;                    // FILE: a recording opened at start instead of a camera
    QString output;                       // help or version text
    QString error;                        // set when the line cannot be used
};

// Exit status for a command line that cannot be used, as for any Unix program.
inline constexpr int kMisuseExitStatus = 2;
// Exit status when the program could not start (no display, no window).
inline constexpr int kCannotStartExitStatus = 1;

// Parses the program's arguments (argv[0] first) with QCommandLineParser::parse(): nothing is
// printed and the process is not ended here, so the caller decides (and tests can look).
// The help text names the program after argv[0].
CommandLine ParseCommandLine(const QStringList& arguments);

// Whether the arguments name one of the options QApplication takes for itself (-platform,
// -display, -style, ...). Such a line can only be judged once QApplication has removed them;
// any other line can be answered before a display is opened.
bool NamesQtGuiOption(const QStringList& arguments);

// A dotted IPv4 address in host byte order; none for anything else.
std::optional<std::uint32_t> ParseIPv4(const QString& text);
