/*
 * Converts between the device list's VideoCaptureDevice and the capture graph's
 * CaptureDeviceEntry, and compares strings without regard to case.
 */
#include "CaptureDevices.h"

#include "VideoCaptureDevices.h"

#include <algorithm>
#include <cctype>

std::vector<CaptureDeviceEntry> ListCaptureDevices()
{
    std::vector<CaptureDeviceEntry> devices;
    // The list is a temporary that lives until the loop ends, so its strings can be moved out.
    for (VideoCaptureDevice& found : ListVideoCaptureDevices()) {
        CaptureDeviceEntry device;
        device.friendlyName = std::move(found.friendlyName);
        device.devicePath = std::move(found.devicePath);
        device.node = std::move(found.node);
        device.bus = found.bus;
        device.guid = found.guid;
        devices.push_back(std::move(device));
    }
    return devices;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // Sizes are compared first because std::equal reads b for the whole length of a; the casts
    // keep tolower defined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<VideoCaptureDevice> AsVideoCaptureDevices(const std::vector<CaptureDeviceEntry>& entries)
{
    std::vector<VideoCaptureDevice> devices;
    // The initialisation is positional, so the order here must follow the fields of
    // VideoCaptureDevice.
    for (const CaptureDeviceEntry& entry : entries)
        devices.push_back({entry.friendlyName, entry.devicePath, entry.node, entry.bus, entry.guid});
    return devices;
}
