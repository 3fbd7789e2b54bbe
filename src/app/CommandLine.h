#pragma once

#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// What the command line asks of the program.
struct CommandLine {
    std::vector<std::uint32_t> cameras;  // --camera ADDRESS, host byte order, in the given order
    QString error;                        // set when the line cannot be used
};

// Parses the program's arguments (argv[0] first). --help and --version are answered by the
// parser itself (it prints and exits, like any desktop program).
CommandLine ParseCommandLine(const QStringList& arguments);

// A dotted IPv4 address in host byte order; none for anything else.
std::optional<std::uint32_t> ParseIPv4(const QString& text);
