#pragma once

#include "Capability.h"
#include "VideoResult.h"

#include <cstdint>

// The stream configuration of a source's capture output: the formats it offers and the one it
// delivers. User-interface thread only.
class IStreamConfig {
public:
    virtual ~IStreamConfig() = default;
    // count: number of capabilities; capsBlockSize: bytes of one video capability block.
    virtual VideoResult GetNumberOfCapabilities(std::int32_t& count, std::int32_t& capsBlockSize) = 0;
    virtual VideoResult GetStreamCaps(std::int32_t index, Capability& capability) = 0;
    virtual VideoResult GetFormat(Capability& format) = 0;
    // Makes format the one delivered (a capability, or the current format with another rate).
    virtual VideoResult SetFormat(const Capability& format) = 0;
};
