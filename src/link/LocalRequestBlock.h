#pragma once

#include "ResourceValue.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The block a request to a locally attached camera travels in through its capture driver:
// bytes 0..5 an AV/C vendor-dependent header (CONTROL, camera subunit, the maker's company id),
// from byte 6 the same message the network carries without frame header. The answer comes back
// in the same block: byte 6 the answer code, byte 7 a value's type, byte 8 on the value.
inline constexpr std::size_t kLocalBlockSize = 512;
inline constexpr std::size_t kLocalMessageOffset = 6;

struct LocalRequestBlock {
    std::array<std::uint8_t, kLocalBlockSize> bytes{};
    std::uint32_t length = 0;  // the meaningful part handed to the channel
};

// None when the request does not fit the block: it is never sent cut short.
std::optional<LocalRequestBlock> BuildLocalReadBlock(std::string_view path);
// A value of a type that cannot be sent adds no value bytes.
std::optional<LocalRequestBlock> BuildLocalWriteBlock(const ResourceValue& value, std::string_view path);

// The value of a value answer (types 1, 2, 3, 4, 7); none for anything else.
ResourceValuePtr DecodeLocalValueAnswer(const LocalRequestBlock& block);
// True when the camera answered an error.
bool IsLocalRefusal(const LocalRequestBlock& block);
