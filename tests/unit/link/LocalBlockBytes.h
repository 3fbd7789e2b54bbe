#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

// The bytes a local request block should hold: the AV/C vendor-dependent header, then the
// message start, the path, and what follows it.
inline std::vector<std::uint8_t> LocalBlockBytes(std::initializer_list<std::uint8_t> start, std::string_view path,
                                                 std::initializer_list<std::uint8_t> end)
{
    std::vector<std::uint8_t> out{0x00, 0x38, 0x00, 0x00, 0x5C, 0x2E};
    out.insert(out.end(), start);
    out.insert(out.end(), path.begin(), path.end());
    out.insert(out.end(), end);
    return out;
}
