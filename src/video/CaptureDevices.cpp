/*
 * Builds the list of capture devices from synthetic entries parsed out of an environment variable,
 * followed by the real ones that ListVideoCaptureDevices reports. Both kinds share one entry type,
 * so a search by path from the front meets a synthetic device first. The way back to
 * VideoCaptureDevice drops the test-pattern flags.
 */
#include "CaptureDevices.h"

#include "VideoCaptureDevices.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::vector<CaptureDeviceEntry> ListV4l2Devices()
{
    std::vector<CaptureDeviceEntry> devices;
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

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter because tolower is undefined for negative values, which a plain
               // char above 0x7F can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::vector<CaptureDeviceEntry> ParseTestPatternDevices(std::string_view list)
{
    std::vector<CaptureDeviceEntry> devices;
    while (!list.empty()) {
        const auto end = list.find(';');
        const std::string_view item = list.substr(0, end);
        const auto equals = item.find('=');
        // Name and path must both be non-empty: "Cam=p" is taken, while "=p", "Cam=" and "Cam" are
        // skipped and the parse goes on. The first equals sign splits, so "A=b=c" gives the path
        // "b=c".
        if (equals != std::string_view::npos && equals > 0 && equals + 1 < item.size()) {
            CaptureDeviceEntry device;
            device.friendlyName = std::string(item.substr(0, equals));
            device.devicePath = std::string(item.substr(equals + 1));
            device.testPattern = true;
            devices.push_back(device);
        }
        // The last item has no separator; npos + 1 would wrap to 0, remove nothing and loop
        // forever.
        if (end == std::string_view::npos)
            break;
        list.remove_prefix(end + 1);
    }
    return devices;
}

std::vector<CaptureDeviceEntry> ListCaptureDevices()
{
    std::vector<CaptureDeviceEntry> devices;
    if (const char* list = std::getenv(kTestCaptureDevicesVariable))
        devices = ParseTestPatternDevices(list);
    for (auto& device : ListV4l2Devices())
        devices.push_back(std::move(device));
    return devices;
}

std::vector<VideoCaptureDevice> AsVideoCaptureDevices(const std::vector<CaptureDeviceEntry>& entries)
{
    std::vector<VideoCaptureDevice> devices;
    for (const CaptureDeviceEntry& entry : entries)
        devices.push_back({entry.friendlyName, entry.devicePath, entry.node, entry.bus, entry.guid});
    return devices;
}
