#pragma once

#include <string>
#include <string_view>

// Text that came from the network, made safe to print on a terminal: valid UTF-8 stays, control
// characters (C0, DEL, C1) and tabs become \xNN, bytes that are no UTF-8 become \xNN too, and a
// backslash is doubled so the result reads back unambiguously.
std::string PrintableText(std::string_view text);
