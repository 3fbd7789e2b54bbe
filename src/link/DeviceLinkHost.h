#pragma once

#include <cstdint>

class CDevice;
class CTelnetClient;

// What device resource access needs of the main window. The window implements it; tests fake it.
class DeviceLinkHost {
public:
    virtual ~DeviceLinkHost() = default;
    virtual CDevice* currentDevice() const = 0;
    // Carries a local request block (512 bytes, length the meaningful part) through the capture
    // driver of the device being played and leaves the answer in it; negative on failure.
    virtual int LocalResourceExchange(std::uint32_t length, std::uint8_t* block) = 0;
    virtual CTelnetClient& telnet() = 0;
};
