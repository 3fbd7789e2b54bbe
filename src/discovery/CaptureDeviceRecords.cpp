/*
 * Turns the machine's video capture devices into list records and menu entries, at start and when
 * one arrives or leaves. At start each device is classified and, if recognised, given a record; a
 * serial found in its path shapes the menu text and host name. The record is listed before its
 * menu entry is appended. Arrival takes a shorter way with its own name test and no serial.
 * Removal finds its record by the device path, which is why both ways in store that path
 * unchanged.
 */
#include "CaptureDeviceRecords.h"

#include "DeviceKinds.h"
#include "DeviceList.h"
#include "IDevicesMenu.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <mutex>

namespace {

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;  // the text is upper case by now
}

}  // namespace

CaptureDeviceKind ClassifyCaptureDevice(std::string_view friendlyName, std::string_view devicePath)
{
    if (Contains(friendlyName, "VEXO") || Contains(friendlyName, "Vexo"))
        return CaptureDeviceKind::MakerByName;
    if (Contains(devicePath, "vid_7a3e") && Contains(devicePath, "pid_1004"))
        return CaptureDeviceKind::LocalChannelOnly;
    return CaptureDeviceKind::NotListed;
}

// Example: when D204000012E5C00 follows the second '#', the marker is found at 8, D2040000 is
// reordered by pairs to 000004D2, and the result is "1234".
std::string SerialFromDevicePath(std::string_view devicePath)
{
    std::string text(devicePath);
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Each pass drops everything through the next '#'. A '#' at the very start is not cut, and a
    // path without one is searched whole.
    for (int cut = 0; cut < 2; ++cut) {
        const std::size_t hash = text.find('#');
        if (hash != std::string::npos && hash > 0)
            text.erase(0, hash + 1);
    }
    const std::size_t marker = text.find("12E5C00");
    if (marker == std::string::npos || marker == 0)
        return {};
    std::string digits = text.substr(0, std::min<std::size_t>(marker, 8));
    // Padding makes the pairs line up when a leading zero is absent: 2040000 becomes 02040000,
    // reordered 00000402, which is 1026.
    digits.insert(0, 8 - digits.size(), '0');
    const std::string lowBytesLast = digits.substr(6, 2) + digits.substr(4, 2) + digits.substr(2, 2) + digits.substr(0, 2);
    std::uint64_t value = 0;
    for (char c : lowBytesLast) {
        const int digit = HexDigit(c);
        // A character that is no hex digit ends the number; what was read before it counts, so the
        // result can be "0".
        if (digit < 0)
            break;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    // Eight hex digits can exceed the signed range: 80000000 becomes 2147483647.
    value = std::min<std::uint64_t>(value, std::numeric_limits<std::int32_t>::max());
    return std::to_string(value);
}

CaptureDeviceListing MakeCaptureDeviceListing(const std::string& friendlyName, const std::string& devicePath)
{
    const CaptureDeviceKind kind = ClassifyCaptureDevice(friendlyName, devicePath);
    if (kind == CaptureDeviceKind::NotListed)
        return {};
    CaptureDeviceListing listing;
    listing.record = std::make_unique<CDevice>();
    CDevice& device = *listing.record;
    device.name = friendlyName;
    device.description = kCaptureDeviceDescription;
    device.devicePath = devicePath;
    device.isLocal = true;
    listing.menuText = friendlyName;
    // This kind returns before the serial step, so its menu text is the bare friendly name and no
    // host name is generated.
    if (kind == CaptureDeviceKind::LocalChannelOnly) {
        device.localChannelOnly = true;
        device.useFrameHeader = 1;
        return listing;
    }
    device.useFrameHeader = Contains(friendlyName, "KR910") ? 1 : 0;
    if (const std::string serial = SerialFromDevicePath(devicePath); !serial.empty()) {
        listing.menuText = WithParenthesis(friendlyName, serial);
        device.hostName = GeneratedHostName(serial, std::nullopt);
    }
    return listing;
}

void EnumerateCaptureDevices(DeviceList& devices, IDevicesMenu& menu, const std::vector<VideoCaptureDevice>& present)
{
    for (const VideoCaptureDevice& found : present) {
        CaptureDeviceListing listing = MakeCaptureDeviceListing(found.friendlyName, found.devicePath);
        if (!listing.record)
            continue;
        listing.record->menuId = devices.AllocateMenuId();
        const std::uint32_t id = listing.record->menuId;
        devices.Add(std::move(listing.record));
        menu.AppendEntry(id, listing.menuText);
    }
}

std::string FriendlyNameForPath(const std::vector<VideoCaptureDevice>& present, std::string_view interfaceName)
{
    std::string name;
    for (const VideoCaptureDevice& found : present)
        if (EqualsIgnoringCase(found.devicePath, interfaceName))
            name = found.friendlyName;
    return name;
}

std::uint32_t AddArrivedCaptureDevice(DeviceList& devices, IDevicesMenu& menu, const std::string& interfaceName,
                                      const std::string& friendlyName)
{
    if (!Contains(interfaceName, "1394#VEXO"))
        return 0;
    auto device = std::make_unique<CDevice>();
    device->name = friendlyName;
    device->description = kCaptureDeviceDescription;
    device->devicePath = interfaceName;
    device->isLocal = true;
    device->menuId = devices.AllocateMenuId();
    const std::uint32_t id = device->menuId;
    devices.Add(std::move(device));
    menu.AppendEntry(id, friendlyName);
    return id;
}

bool RemoveDepartedCaptureDevice(DeviceList& devices, const std::string& interfaceName)
{
    // The lock spans search and removal so that no other thread can remove the record while
    // departed points at it. Find and Remove lock again inside, so the mutex has to be recursive.
    std::lock_guard lock(devices.deviceLock());
    CDevice* departed = devices.Find(
        [&interfaceName](const CDevice& device) { return EqualsIgnoringCase(device.devicePath, interfaceName); });
    // A device that is gone cannot go on playing: its graph is stopped rather than left to fail.
    return departed != nullptr && devices.Remove(departed, true);
}
