#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Reads and full writes (with their outcome) of the current device's resources, for the
// controls that go through the general resource access rather than the write shortcuts.
class ICameraResources {
public:
    virtual ~ICameraResources() = default;
    // The integer payload of a byte or integer answer; none without an answer.
    virtual std::optional<std::int32_t> ReadIntResource(const std::string& path) = 0;
    virtual bool WriteByteResource(const std::string& path, std::int8_t value) = 0;
    virtual bool WriteIntResource(const std::string& path, std::int32_t value) = 0;
};
