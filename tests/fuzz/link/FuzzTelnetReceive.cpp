// Bytes a camera's telnet service may send: normalising, command scan and answers. However the
// bytes repeat, one connection's answers stay within one answer per (verb, option).
#include "TelnetNegotiation.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    NormaliseTelnetText(received);
    const auto found = FindTelnetCommands(received);
    TelnetAnswerMemory memory;
    std::size_t written = 0;
    for (int round = 0; round < 2; ++round) {
        std::deque<std::string> commands(found.begin(), found.end());
        written += memory.TakeAnswers(commands).size();
    }
    if (written > 4 * 256 * 3 + 256 * 6)
        std::abort();
    return 0;
}
