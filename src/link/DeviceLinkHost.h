#pragma once

#include <cstdint>

class CDevice;
class CTelnetClient;

// What device resource access needs of the main window. The window implements it; tests fake it.
class DeviceLinkHost {
public:
    virtual ~DeviceLinkHost() = default;
    virtual CDevice* currentDevice() const = 0;
    // Carries a local request block through the capture driver of the device being played;
    // negative on failure. Until the local-camera issue lands the window returns the general failure code.
    virtual int LocalResourceExchange(std::uint32_t length, std::uint8_t* block) = 0;
    virtual CTelnetClient& telnet() = 0;
};
