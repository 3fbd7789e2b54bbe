// Session descriptions come from the network: any bytes must give a list, never a crash.
#include "FormatNames.h"
#include "SdpCapabilities.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto streams = VideoStreamsFromSdp(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const SdpVideoStream& stream : streams)
        (void)FormatDisplayName(stream.capability);
    return 0;
}
