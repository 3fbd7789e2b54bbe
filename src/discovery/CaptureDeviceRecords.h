#pragma once

#include "CDevice.h"
#include "VideoCaptureDevices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DeviceList;
class IDevicesMenu;

// Which capture devices of the machine are the maker's cameras, the records and Devices-menu
// texts they get at start, and the serial number an IEEE-1394 camera carries in its device
// path. Pure functions, apart from EnumerateCaptureDevices, which writes the list and the menu.
//
// Threading: EnumerateCaptureDevices runs on the enumeration worker; it takes deviceLock for each
// append (through DeviceList) and appends each menu entry after the lock is released. The other
// functions keep no state.

enum class CaptureDeviceKind {
    NotListed,
    MakerByName,       // friendly name holds "VEXO" or "Vexo" (case-sensitive)
    LocalChannelOnly,  // device path holds "vid_7a3e" and "pid_1004" (lower case only)
};

// The name test wins over the path test.
CaptureDeviceKind ClassifyCaptureDevice(std::string_view friendlyName, std::string_view devicePath);

// Serial number of an IEEE-1394 camera from the digits before "12E5C00" in the part of the path
// after its second '#', or empty. The digits are the low bytes first; the value is written in
// decimal and saturates at the largest signed 32-bit number.
std::string SerialFromDevicePath(std::string_view devicePath);

// A record ready to be listed and the text of its menu entry.
struct CaptureDeviceListing {
    std::unique_ptr<CDevice> record;
    std::string menuText;
};

// The record for one capture device, or no record when it is not listed. menuId stays 0.
CaptureDeviceListing MakeCaptureDeviceListing(const std::string& friendlyName, const std::string& devicePath);

// Appends a record and a menu entry for every recognised device, in the given order.
void EnumerateCaptureDevices(DeviceList& devices, IDevicesMenu& menu,
                             const std::vector<VideoCaptureDevice>& present);

// The friendly name of the present device whose path equals interfaceName ignoring case (the
// last one when several do), or empty.
std::string FriendlyNameForPath(const std::vector<VideoCaptureDevice>& present, std::string_view interfaceName);

// A capture device that arrived while the program runs: only IEEE-1394 cameras of the maker
// (interface name holding "1394#VEXO") get a record, named friendlyName (possibly empty),
// without serial, host name or generation; a second arrival of the same path gets a second
// record. Returns the new menu id, or 0 when the device is not listed.
std::uint32_t AddArrivedCaptureDevice(DeviceList& devices, IDevicesMenu& menu, const std::string& interfaceName,
                                      const std::string& friendlyName);

// A capture device that went away: removes the first record whose path equals interfaceName
// ignoring case, with its menu entry; when it was current the current device is cleared and the
// list's hook stops playback and disables the format boxes. False when no record matched.
bool RemoveDepartedCaptureDevice(DeviceList& devices, const std::string& interfaceName);
