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
// when it did not refuse it). The value stays the caller's. When given, `outcome` receives the
// result as WriteDeviceResource gives it, and `failure` why a network write failed (left as it
// is for a local camera and a telnet button).
bool SetDeviceResource(const ResourceValue& value, DeviceLinkHost& frame, std::string_view path,
                       int* outcome = nullptr, LinkFailure* failure = nullptr);
// The same write with the link's result: 0 accepted, 1..255 the camera's refusal code, negative
// when the camera did not answer (or could not be reached).
int WriteDeviceResource(const ResourceValue& value, DeviceLinkHost& frame, std::string_view path,
                        LinkFailure* failure = nullptr);

// Write shortcuts for the current device. They show nothing; the result (as WriteDeviceResource,
// 0 with no current device) is for callers that tell the operator. The first three send to a
// local camera through its capture driver even when its address is known.
int SetByteResource(DeviceLinkHost& frame, std::string_view path, std::int8_t value);
int SetIntResource(DeviceLinkHost& frame, std::string_view path, std::int32_t value);
int SetStringResource(DeviceLinkHost& frame, std::string_view path, std::string_view text);
// The text is converted to UTF-16 and cut to 260 code units of whole characters.
void SetWideStringResource(DeviceLinkHost& frame, std::string_view path, std::string_view text);

// A local camera without address whose capture driver is not its only channel gets its host
// name's address. A failed lookup is not repeated for kFailedLookupMemory (LookUpHostName).
void ResolveDeviceAddress(CDevice& device);

// ".gui.button" in any letter case.
bool IsButtonPath(std::string_view path);

// 8 for devices that use the frame header, else 0.
int HeaderLengthOf(const CDevice& device);
