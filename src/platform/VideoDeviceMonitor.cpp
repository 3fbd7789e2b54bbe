/*
 * Turns udev or kernel events about video and firewire devices into arrivals and removals of
 * capture devices. Open subscribes and then fills known_ with what is already present; Receive
 * takes one event and hands it on by subsystem. Arrivals add to known_ under the sysfs path, and
 * Forget takes removals out of it, so a removal is reported only for a device that was known. For
 * firewire, units and their node share the node's path as key, which merges their events into one
 * camera.
 */
#include "VideoDeviceMonitor.h"

#include "FirewireCaptureDevices.h"
#include "UdevDevice.h"

#include <libudev.h>

#include <cstring>
#include <unistd.h>

namespace {

// The udev daemon announces devices once it has set them up; without it only the kernel's
// events exist.
const char* EventSource()
{
    // Chosen once per Open: a daemon that starts later does not change the source of a monitor
    // already running.
    return access("/run/udev/control", F_OK) == 0 ? "udev" : "kernel";
}

}  // namespace

std::unique_ptr<VideoDeviceMonitor> VideoDeviceMonitor::Open()
{
    // Both handles are raw until the monitor object takes them over, so each failure before that
    // has to release them by hand.
    udev* context = udev_new();
    if (context == nullptr)
        return nullptr;
    udev_monitor* monitor = udev_monitor_new_from_netlink(context, EventSource());
    // The two subsystem filters add up: an event passes if it matches either. They are set before
    // receiving starts, so unrelated events are not queued.
    if (monitor == nullptr || udev_monitor_filter_add_match_subsystem_devtype(monitor, "video4linux", nullptr) < 0 ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor, "firewire", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor) < 0) {
        if (monitor != nullptr)
            udev_monitor_unref(monitor);
        udev_unref(context);
        return nullptr;
    }
    // The constructor is private, so std::make_unique cannot be used. From here on the destructor
    // releases both handles.
    std::unique_ptr<VideoDeviceMonitor> result(new VideoDeviceMonitor(context, monitor));
    // Listed after receiving is enabled: a node that arrives in between is seen twice at worst.
    for (const VideoNodeFacts& facts : ReadVideoNodes())
        if (!facts.sysPath.empty())
            result->known_[facts.sysPath] = CaptureDeviceFromFacts(facts);
    for (FirewireCamera& camera : ReadFirewireCameras())
        result->known_[camera.sysPath] = std::move(camera.device);
    return result;
}

VideoDeviceMonitor::VideoDeviceMonitor(udev* context, udev_monitor* monitor) : context_(context), monitor_(monitor) {}

VideoDeviceMonitor::~VideoDeviceMonitor()
{
    udev_monitor_unref(monitor_);
    udev_unref(context_);
}

int VideoDeviceMonitor::fd() const
{
    return udev_monitor_get_fd(monitor_);
}

// An empty result does not prove that the queue is drained: an event that is of no interest, such
// as a repeated firewire unit, gives the same answer.
std::optional<VideoDeviceMonitor::Event> VideoDeviceMonitor::Receive()
{
    UdevPtr<udev_device> device(udev_monitor_receive_device(monitor_));
    if (!device)
        return std::nullopt;
    const std::string action = UdevText(udev_device_get_action(device.get()));
    const std::string subsystem = UdevText(udev_device_get_subsystem(device.get()));
    if (subsystem == "video4linux")
        return ReceiveVideoNode(device.get(), action);
    if (subsystem == "firewire")
        return ReceiveFirewire(device.get(), action);
    return std::nullopt;
}

std::optional<VideoDeviceMonitor::Event> VideoDeviceMonitor::ReceiveVideoNode(udev_device* device,
                                                                              const std::string& action)
{
    const std::string sysPath = UdevText(udev_device_get_syspath(device));
    if (UdevText(udev_device_get_sysname(device)).rfind("video", 0) != 0)
        return std::nullopt;
    if (action == "add") {
        // The facts are read now, while the device's attributes are still in sysfs, and kept in
        // known_ for the later removal.
        Event event{Change::Arrival, CaptureDeviceFromFacts(VideoNodeFactsOf(device))};
        known_[sysPath] = event.device;
        return event;
    }
    if (action == "remove")
        return Forget(sysPath);
    return std::nullopt;
}

// The device is copied into the event before the erase, which invalidates the iterator. A second
// removal under the same path finds nothing and stays silent, as when a camera's unit goes first
// and its node follows.
std::optional<VideoDeviceMonitor::Event> VideoDeviceMonitor::Forget(const std::string& sysPath)
{
    const auto found = known_.find(sysPath);
    if (found == known_.end())
        return std::nullopt;
    Event event{Change::Removal, found->second};
    known_.erase(found);
    return event;
}

std::optional<VideoDeviceMonitor::Event> VideoDeviceMonitor::ReceiveFirewire(udev_device* device,
                                                                             const std::string& action)
{
    // A unit's directory sits in its node's: the node's path is the unit's without its last part
    // (worked out by name, since a removed node is gone from sysfs).
    std::string nodePath = UdevText(udev_device_get_syspath(device));
    // A unit at ".../fw1/fw1.0" is thus filed under ".../fw1", while a node's own event keeps its
    // path.
    if (!IsFirewireNodeName(UdevText(udev_device_get_sysname(device))))
        nodePath = nodePath.substr(0, nodePath.rfind('/'));
    if (action == "add") {
        // Further units of a camera already reported cause no second arrival.
        if (known_.count(nodePath) != 0)
            return std::nullopt;
        UdevPtr<udev_device> node(udev_device_new_from_syspath(context_, nodePath.c_str()));
        if (!node || !IsFirewireNodeName(UdevText(udev_device_get_sysname(node.get()))))
            return std::nullopt;
        // A node that is not recognised as a camera is not remembered, so the next unit's arrival
        // tries again.
        std::optional<VideoCaptureDevice> camera = FirewireCaptureDeviceFromFacts(FirewireNodeFactsOf(node.get()));
        if (!camera)
            return std::nullopt;
        // Copied into the map first, because the next line moves the camera away.
        known_[nodePath] = *camera;
        return Event{Change::Arrival, std::move(*camera)};
    }
    if (action == "remove")
        return Forget(nodePath);
    return std::nullopt;
}
