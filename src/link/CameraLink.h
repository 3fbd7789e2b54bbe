#pragma once

#include "DeviceLinkHost.h"

#include <cstdint>
#include <functional>
#include <memory>

class CTelnetClient;

// The camera link's context in one object of the link layer: the telnet channel, the local
// channel through the capture driver, the link settings in force and where the current device
// is found. The window, the worker threads and vexo-ctl are handed the same object; nobody
// reaches the link through the window.
//
// Threading: the telnet client lives on the thread that made the link (the user-interface
// thread in the program) and is used there only. Resource reads of records that are not the
// current device (the product reads of new records) go straight to the network and may run on
// any thread. The functions given at construction must be safe to call from every thread that
// uses the link; the link outlives the window when a worker still holds it.
class CameraLink : public DeviceLinkHost {
public:
    using CurrentDeviceSource = std::function<CDevice*()>;
    using LocalExchange = std::function<int(std::uint32_t length, std::uint8_t* block)>;

    explicit CameraLink(CurrentDeviceSource currentDevice, LocalExchange localExchange = {});
    ~CameraLink() override;
    CameraLink(const CameraLink&) = delete;
    CameraLink& operator=(const CameraLink&) = delete;

    CDevice* currentDevice() const override;
    // Carried by the local channel given at construction; the general failure code without one.
    int LocalResourceExchange(std::uint32_t length, std::uint8_t* block) override;
    CTelnetClient& telnet() override { return *telnet_; }

private:
    CurrentDeviceSource currentDevice_;
    LocalExchange localExchange_;
    std::unique_ptr<CTelnetClient> telnet_;
};
