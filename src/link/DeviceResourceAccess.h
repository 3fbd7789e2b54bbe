#pragma once

#include "ResourceValue.h"

#include <cstdint>
#include <string_view>

class CDevice;
class DeviceLinkHost;
enum class LinkFailure;

// Reads and writes camera resources of a device, choosing the way: the network resource service
// (with the frame header when the device's useFrameHeader is set), the capture driver of a local
// camera without address, or telnet for ".gui.button" of cameras that refused that resource.
// No lock is taken; every network exchange uses its own connections.

// Reads one resource of any device (also records not yet listed). Null on any failure.
ResourceValuePtr GetDeviceResource(CDevice* device, DeviceLinkHost& frame, std::string_view path);

// Writes one resource of frame.currentDevice(). True when the camera accepted it (a local camera:
// when it did not refuse it). The value stays the caller's. When given, `outcome` and `failure`
// receive how a network write ended (0, the camera's code or a negative link result, and why);
// they are left as they are for a local camera and a telnet button.
bool SetDeviceResource(const ResourceValue& value, DeviceLinkHost& frame, std::string_view path,
                       int* outcome = nullptr, LinkFailure* failure = nullptr);

// Write shortcuts for the current device; failures are silent. The first three send to a local
// camera through its capture driver even when its address is known.
void SetByteResource(DeviceLinkHost& frame, std::string_view path, std::int8_t value);
void SetIntResource(DeviceLinkHost& frame, std::string_view path, std::int32_t value);
void SetStringResource(DeviceLinkHost& frame, std::string_view path, std::string_view text);
// The text is converted to UTF-16 and cut to 260 code units of whole characters.
void SetWideStringResource(DeviceLinkHost& frame, std::string_view path, std::string_view text);

// A local camera without address whose capture driver is not its only channel gets its host
// name's address. A failed lookup is not repeated for kFailedLookupMemory (LookUpHostName).
void ResolveDeviceAddress(CDevice& device);

// ".gui.button" in any letter case.
bool IsButtonPath(std::string_view path);

// 8 for devices that use the frame header, else 0.
int HeaderLengthOf(const CDevice& device);
