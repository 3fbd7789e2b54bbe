// Bytes a camera's telnet service may send: normalising, command scan and answers.
#include "TelnetNegotiation.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    NormaliseTelnetText(received);
    for (const auto& command : FindTelnetCommands(received))
        BuildTelnetReply(command);
    return 0;
}
