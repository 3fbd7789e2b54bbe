#pragma once

#include "VideoResult.h"

#include <cstdint>

// Control of the network stream source. User-interface thread only.
class IRtspSourceControl {
public:
    virtual ~IRtspSourceControl() = default;
    // address: the camera's IPv4 address in network byte order. Negative: camera not reached.
    virtual VideoResult Scan(std::uint32_t address) = 0;
    virtual VideoResult SetMulticast(std::int32_t multicast) = 0;
};
