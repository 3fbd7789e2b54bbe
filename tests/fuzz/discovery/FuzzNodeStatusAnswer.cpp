// Datagrams that answer the subnet scan's node-status query, as any host on the network may send.
#include "NetBiosNodeStatus.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ParseNodeStatusAnswer(data, size);
    return 0;
}
