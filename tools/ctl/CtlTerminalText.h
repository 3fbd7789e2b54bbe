#pragma once

#include <string>
#include <string_view>

// Camera text made safe for a terminal: control characters (C0, DEL, C1), bytes that are not
// UTF-8 and the backslash are written as escapes (\x1b, \x9b, \\), so a camera cannot move the
// cursor, retitle the window or ring the bell of the operator's terminal. Everything else,
// printable UTF-8 included, stays as it is.
std::string EscapeForTerminal(std::string_view text);

// The text as vexo-ctl prints it on standard output: escaped when that is a terminal, byte for
// byte otherwise (pipes and files get exactly what the camera sent).
std::string TextForStandardOutput(std::string_view text);
