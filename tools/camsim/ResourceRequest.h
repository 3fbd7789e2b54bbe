#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A request to the simulated resource service, decoded from the bytes a client sent.
struct ResourceRequest {
    enum class Kind { Login, Get, Set, Unknown };
    Kind kind = Kind::Unknown;
    std::string user;
    std::string password;  // compared, never logged
    std::string path;
    std::uint8_t type = 0;
    std::vector<std::uint8_t> value;  // as on the wire
};

// Largest request the simulator takes; a client announcing more is disconnected.
inline constexpr std::size_t kMaxRequestSize = 65536;

// Size of the first whole request at the start of `bytes` (frame header included), 0 while
// more bytes are needed. Without a frame header the request's own layout tells its end.
std::size_t CompleteRequestLength(std::span<const std::uint8_t> bytes, bool frameHeader);

// Decodes one request message (without frame header). Anything malformed is Kind::Unknown.
ResourceRequest DecodeResourceRequest(std::span<const std::uint8_t> message);
