// Requests a client may send to the simulator, cut at any point.
#include "ResourceRequest.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    for (const bool header : {false, true}) {
        const std::size_t length = CompleteRequestLength(bytes, header);
        if (length > 0 && length <= bytes.size()) {
            const std::size_t skip = header ? 8 : 0;
            DecodeResourceRequest(bytes.subspan(skip, length - skip));
        }
    }
    DecodeResourceRequest(bytes);
    return 0;
}
