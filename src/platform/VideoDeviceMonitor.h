#pragma once

#include "VideoCaptureDevices.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

struct udev;
struct udev_monitor;

// Arrival and removal of video capture nodes, from the udev daemon's events when one runs and
// from the kernel's own events otherwise (containers, build machines). A removed device is
// reported with the name and path it had when it arrived (or when the monitor started), since
// its USB attributes are gone from sysfs by then.
//
// Threading: one thread owns a monitor; it waits on fd() and calls Receive() when it is readable.
class VideoDeviceMonitor {
public:
    enum class Change { Arrival, Removal };
    struct Event {
        Change change = Change::Arrival;
        VideoCaptureDevice device;
    };

    // A monitor that already knows the nodes present now; null when udev cannot be opened.
    static std::unique_ptr<VideoDeviceMonitor> Open();
    ~VideoDeviceMonitor();
    VideoDeviceMonitor(const VideoDeviceMonitor&) = delete;
    VideoDeviceMonitor& operator=(const VideoDeviceMonitor&) = delete;

    // Readable when an event waits.
    int fd() const;
    // The next event for a capture node, or none when no such event waits (other events are
    // consumed and dropped).
    std::optional<Event> Receive();

private:
    VideoDeviceMonitor(udev* context, udev_monitor* monitor);

    udev* context_;
    udev_monitor* monitor_;
    std::map<std::string, VideoCaptureDevice> known_;  // by sysfs path
};
