#pragma once

#include "IVideoDeviceEvents.h"
#include "VideoCaptureDevices.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct udev;
struct udev_monitor;

// Arrival and removal of capture devices (video4linux nodes and IEEE-1394 cameras), from the udev daemon's events when one runs and
// from the kernel's own events otherwise (containers, build machines). A removed device is
// reported with the name and path it had when it arrived (or when the monitor started), since
// its USB attributes are gone from sysfs by then. An IEEE-1394 camera arrives with its first
// camera unit (the node alone does not yet tell what it is) and goes with its node or any unit.
//
// Threading: one thread owns a monitor; it waits on fd() and calls Receive() when it is readable.
class VideoDeviceMonitor final : public IVideoDeviceEvents {
public:
    // A monitor that already knows the nodes present now; null when udev cannot be opened.
    static std::unique_ptr<VideoDeviceMonitor> Open();
    ~VideoDeviceMonitor() override;
    VideoDeviceMonitor(const VideoDeviceMonitor&) = delete;
    VideoDeviceMonitor& operator=(const VideoDeviceMonitor&) = delete;

    int fd() const override;
    std::optional<Event> Receive() override;

private:
    VideoDeviceMonitor(udev* context, udev_monitor* monitor);
    std::optional<Event> ReceiveVideoNode(udev_device* device, const std::string& action);
    std::optional<Event> ReceiveFirewire(udev_device* device, const std::string& action);
    // The removal of a known device (reported as it arrived: its attributes are gone by now).
    std::optional<Event> Forget(const std::string& sysPath);

    udev* context_;
    udev_monitor* monitor_;
    std::map<std::string, VideoCaptureDevice> known_;  // by sysfs path
};
