#include "VideoCaptureDevices.h"

#include "FirewireCaptureDevices.h"
#include "UdevDevice.h"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

VideoNodeFacts VideoNodeFactsOf(udev_device* device)
{
    VideoNodeFacts facts;
    facts.sysPath = UdevText(udev_device_get_syspath(device));
    facts.sysName = UdevText(udev_device_get_sysname(device));
    facts.devNode = UdevText(udev_device_get_devnode(device));
    facts.cardName = UdevAttribute(device, "name");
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

VideoCaptureDevice CaptureDeviceFromFacts(const VideoNodeFacts& facts)
{
    VideoCaptureDevice device;
    device.node = facts.devNode.empty() ? "/dev/" + facts.sysName : facts.devNode;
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
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (!device)
            continue;
        VideoNodeFacts facts = VideoNodeFactsOf(device.get());
        // Only capture nodes: radio, vbi and sub-device nodes share the subsystem.
        if (facts.sysName.rfind("video", 0) == 0)
            nodes.push_back(std::move(facts));
    }
    std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        return a.sysName.size() != b.sysName.size() ? a.sysName.size() < b.sysName.size() : a.sysName < b.sysName;
    });
    return nodes;
}

std::vector<VideoCaptureDevice> ListVideoCaptureDevices()
{
    std::vector<VideoCaptureDevice> devices;
    for (const VideoNodeFacts& facts : ReadVideoNodes())
        devices.push_back(CaptureDeviceFromFacts(facts));
    for (VideoCaptureDevice& camera : ListFirewireCaptureDevices())
        devices.push_back(std::move(camera));
    return devices;
}
