#pragma once

#include <cstdint>
#include <string_view>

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

    // The telnet channel's two uses by resource access. The client lives on one thread; these
    // defaults use it on the calling thread. A host used on another thread (a camera session's
    // worker) hands them to the client's thread.
    // Starts the channel to the current device (TelnetConnect).
    virtual bool ConnectTelnet();
    // Sends one button as a "bt" line: 0 sent, kLinkSocketFailure while the channel is down (an
    // attempt to connect is then started).
    virtual int PressTelnetButton(std::string_view button);
};
