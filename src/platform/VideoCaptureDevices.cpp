/*
 * Turns the system's video4linux nodes into a list of named capture devices. ReadVideoNodes
 * collects the facts libudev can give, ListVideoCaptureDevices adds what each node answers about
 * itself, IsVideoCaptureNode decides from those facts and CaptureDeviceFromFacts builds the name
 * and path. The stages share nothing but the facts object, so the two deciding functions touch no
 * device. The capabilities have to be filled in before the decision, or it falls back to udev's
 * weaker evidence.
 */
#include "VideoCaptureDevices.h"

#include "FirewireCaptureDevices.h"
#include "UdevDevice.h"

#include <libudev.h>
#include <linux/videodev2.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <memory>

namespace {

std::string Lower(std::string text)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char holding a non-ASCII byte can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The device node; /dev/<sysName> when udev names none.
std::string NodeOf(const VideoNodeFacts& facts)
{
    return facts.devNode.empty() ? "/dev/" + facts.sysName : facts.devNode;
}

}  // namespace

// Borrows the device: the caller keeps its reference, and the result holds its own strings.
// deviceCaps stays unset, since filling it means opening the node.
VideoNodeFacts VideoNodeFactsOf(udev_device* device)
{
    VideoNodeFacts facts;
    facts.sysPath = UdevText(udev_device_get_syspath(device));
    facts.sysName = UdevText(udev_device_get_sysname(device));
    facts.devNode = UdevText(udev_device_get_devnode(device));
    facts.cardName = UdevAttribute(device, "name");
    facts.udevCapabilities = UdevText(udev_device_get_property_value(device, "ID_V4L_CAPABILITIES"));
    // Owned by the child: not unreferenced here.
    if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device")) {
        facts.usb = true;
        facts.usbVendor = UdevAttribute(usb, "idVendor");
        facts.usbProduct = UdevAttribute(usb, "idProduct");
        facts.usbSerial = UdevAttribute(usb, "serial");
        facts.usbProductName = UdevAttribute(usb, "product");
    }
    return facts;
}

// Vendor "12AB", product "0001", serial "A 1#2" and node "video0" give
// "usb#vid_12ab&pid_0001#a_1_2#video0". An empty serial leaves "##" in the middle, so the node
// name is still the last "#" part, which OpenUvcTopology looks for.
std::string UsbCaptureDevicePath(std::string_view vendor, std::string_view product,
                                 std::string_view serial, std::string_view sysName)
{
    std::string safeSerial(serial);
    for (char& c : safeSerial) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '#' || c == '&' || std::isspace(u) || std::iscntrl(u))
            c = '_';
    }
    return Lower("usb#vid_" + std::string(vendor) + "&pid_" + std::string(product) + "#" + safeSerial +
                 "#" + std::string(sysName));
}

bool IsVideoCaptureNode(const VideoNodeFacts& facts)
{
    // Radio, vbi and sub-device nodes share the subsystem under other names.
    if (facts.sysName.rfind("video", 0) != 0)
        return false;
    // An answer from the node itself is final, even when it is zero; udev's text is not consulted
    // after it.
    if (facts.deviceCaps)
        return (*facts.deviceCaps & (V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_VIDEO_CAPTURE_MPLANE)) != 0;
    if (!facts.udevCapabilities.empty())
        return facts.udevCapabilities.find(":capture:") != std::string::npos;
    return true;
}

std::optional<std::uint32_t> QueryVideoDeviceCaps(const std::string& node)
{
    // Nothing is streamed here, so read-only access is enough; O_CLOEXEC keeps the descriptor out
    // of programs started meanwhile by another thread.
    const int fd = open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    v4l2_capability capability{};
    int result;
    // A signal can interrupt the call before it answers; only that case is retried, any other
    // error ends the query.
    do {
        result = ioctl(fd, VIDIOC_QUERYCAP, &capability);
    } while (result < 0 && errno == EINTR);
    close(fd);
    if (result < 0)
        return std::nullopt;
    // capabilities describes the whole physical device, so a camera's metadata node may show the
    // capture bit there; device_caps speaks for this node alone but is valid only when the flag is
    // set.
    return (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
}

VideoCaptureDevice CaptureDeviceFromFacts(const VideoNodeFacts& facts)
{
    VideoCaptureDevice device;
    device.node = NodeOf(facts);
    device.friendlyName = facts.cardName;
    device.devicePath = facts.sysName;
    if (facts.usb) {
        device.devicePath = UsbCaptureDevicePath(facts.usbVendor, facts.usbProduct, facts.usbSerial, facts.sysName);
        if (!facts.usbProductName.empty())
            device.friendlyName = facts.usbProductName;
    }
    return device;
}

std::vector<VideoNodeFacts> ReadVideoNodes()
{
    std::vector<VideoNodeFacts> nodes;
    // Declared before the enumeration and the devices, so that it is destroyed after them.
    UdevPtr<udev> context(udev_new());
    if (!context)
        return nodes;
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "video4linux") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return nodes;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        // The entry's name is its sysfs path. A device unplugged since the scan yields null here
        // and is passed over, without losing the rest.
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device)
            continue;
        VideoNodeFacts facts = VideoNodeFactsOf(device.get());
        // Radio, vbi and sub-device nodes share the subsystem.
        if (facts.sysName.rfind("video", 0) == 0)
            nodes.push_back(std::move(facts));
    }
    // Shorter names sort first, which puts "video2" before "video10"; plain text order would
    // reverse them.
    std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        return a.sysName.size() != b.sysName.size() ? a.sysName.size() < b.sysName.size() : a.sysName < b.sysName;
    });
    return nodes;
}

std::vector<VideoCaptureDevice> ListVideoCaptureDevices()
{
    std::vector<VideoCaptureDevice> devices;
    for (VideoNodeFacts& facts : ReadVideoNodes()) {
        facts.deviceCaps = QueryVideoDeviceCaps(NodeOf(facts));
        if (IsVideoCaptureNode(facts))
            devices.push_back(CaptureDeviceFromFacts(facts));
    }
    for (VideoCaptureDevice& camera : ListFirewireCaptureDevices())
        devices.push_back(std::move(camera));
    return devices;
}
