#pragma once

#include <cstdint>
#include <span>

// A way to send one raw AV/C command frame to an IEEE-1394 camera and bring its response back:
// the command is the first length bytes of block, the final response is written into the
// same block from offset 0 (cut at the block's size). Tests put a fake here.
//
// Threading: opened for one exchange and used by the thread that runs it.
class IAvcTransport {
public:
    virtual ~IAvcTransport() = default;
    // 0 when a final response is in the block; otherwise the negative errno (-ETIMEDOUT: the
    // camera did not answer in time) and the block is left as it was.
    virtual int SendRawCommand(std::uint32_t length, std::span<std::uint8_t> block) = 0;
};
