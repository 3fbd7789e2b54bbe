#pragma once

#include <cstdint>
#include <string>

class CDevice;

// What camera control needs of the camera link: the current device and the three write
// shortcuts, which act on that device and show nothing. Each returns the link's result: 0
// accepted (also with no current device), 1..255 the camera's refusal code, negative when the
// camera did not answer.
class ICameraWriter {
public:
    virtual ~ICameraWriter() = default;
    virtual CDevice* currentDevice() const = 0;
    virtual int SetByteResource(const std::string& path, std::int8_t value) = 0;
    virtual int SetIntResource(const std::string& path, std::int32_t value) = 0;
    virtual int SetStringResource(const std::string& path, const std::string& text) = 0;
};
