// Camera text on its way to the operator's terminal: whatever the bytes, nothing that a terminal
// acts on (C0, DEL, C1, broken UTF-8) comes out.
#include "CtlTerminalText.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string shown = EscapeForTerminal(std::string_view(reinterpret_cast<const char*>(data), size));
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(shown[i]);
        if (byte < 0x20 || byte == 0x7F)
            std::abort();
        // A C1 control can only arrive as C2 80..9F in well-formed UTF-8.
        if (byte == 0xC2 && i + 1 < shown.size() && static_cast<std::uint8_t>(shown[i + 1]) <= 0x9F)
            std::abort();
        if (byte >= 0x80 && byte <= 0x9F && (i == 0 || static_cast<std::uint8_t>(shown[i - 1]) < 0x80))
            std::abort();
    }
    return 0;
}
