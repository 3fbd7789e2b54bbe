#pragma once

#include <cstdint>
#include <string>

class CDevice;

// What camera control needs of the camera link: the current device and the three write
// shortcuts, which act on that device and report nothing.
class ICameraWriter {
public:
    virtual ~ICameraWriter() = default;
    virtual CDevice* currentDevice() const = 0;
    virtual void SetByteResource(const std::string& path, std::int8_t value) = 0;
    virtual void SetIntResource(const std::string& path, std::int32_t value) = 0;
    virtual void SetStringResource(const std::string& path, const std::string& text) = 0;
};
