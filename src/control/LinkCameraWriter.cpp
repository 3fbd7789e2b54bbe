/*
 * Carries reads and writes to the current device over the camera link and logs most writes. The
 * shortcuts and the byte and integer writes pass through WriteAndLog, which settles the route,
 * runs the write and adds one line with its result. Reads and the wide text write go to the
 * resource functions directly. The writer keeps no state but the link reference, so each call acts
 * on the device that is current at that moment.
 */
#include "LinkCameraWriter.h"

#include "CDevice.h"
#include "ControlLog.h"
#include "DeviceLinkHost.h"
#include "DeviceResourceAccess.h"
#include "LinkResult.h"
#include "ResourceValue.h"
#include "TextResource.h"
#include "WideText.h"

CDevice* LinkCameraWriter::currentDevice() const
{
    return frame_.currentDevice();
}

namespace {

// The shortcuts write a local camera through its driver always, the general writes only while
// its address is unknown.
enum class LocalWrites { ThroughDriver, ByAddressWhenKnown };

// Only works out the route that the log line names; the write takes its own way. A local camera
// with a known address gives LocalChannel for a shortcut, but for a general write Telnet or
// Network, depending on telnetButtons and the path.
CameraWriteRoute RouteOf(const CDevice& device, const std::string& path, LocalWrites local)
{
    if (device.isLocal && (local == LocalWrites::ThroughDriver || device.address.empty()))
        return CameraWriteRoute::LocalChannel;
    if (device.telnetButtons && IsButtonPath(path))
        return CameraWriteRoute::Telnet;
    return CameraWriteRoute::Network;
}

// One line per write, naming the camera as its menu entry does; the route is taken before the
// write, which may switch a camera's buttons to telnet.
template <typename Write>
int WriteAndLog(DeviceLinkHost& frame, const std::string& path, const std::string& shownValue, LocalWrites local,
                Write write)
{
    const CDevice* device = frame.currentDevice();
    // Without a device there is no camera to name, and with the log off the line is not built; the
    // write runs either way and its result is returned.
    if (device == nullptr || !lcControl().isInfoEnabled())
        return write();
    // Copied before the write, so the line shows the name the camera had when the write began.
    const std::string camera = device->description.get();
    const CameraWriteRoute route = RouteOf(*device, path, local);
    const int result = write();
    qCInfo(lcControl, "%s", CameraWriteLine(camera, path, shownValue, route, result).c_str());
    return result;
}

}  // namespace

int LinkCameraWriter::SetByteResource(const std::string& path, std::int8_t value)
{
    return WriteAndLog(frame_, path, std::to_string(value), LocalWrites::ThroughDriver,
                       [&] { return ::SetByteResource(frame_, path, value); });
}

int LinkCameraWriter::SetIntResource(const std::string& path, std::int32_t value)
{
    return WriteAndLog(frame_, path, std::to_string(value), LocalWrites::ThroughDriver,
                       [&] { return ::SetIntResource(frame_, path, value); });
}

int LinkCameraWriter::SetStringResource(const std::string& path, const std::string& text)
{
    return WriteAndLog(frame_, path, text, LocalWrites::ThroughDriver, [&] { return ::SetStringResource(frame_, path, text); });
}

std::optional<std::int32_t> LinkCameraWriter::ReadIntResource(const std::string& path)
{
    ResourceValuePtr value = GetDeviceResource(frame_.currentDevice(), frame_, path);
    // Other types are turned away before the payload is touched, since only byte and integer
    // answers are read through the integer field.
    if (!value || (value->type != kResourceTypeByte && value->type != kResourceTypeInt))
        return std::nullopt;
    return value->payload.integer;
}

bool LinkCameraWriter::WriteByteResource(const std::string& path, std::int8_t value)
{
    // The lambda borrows this value by reference; WriteAndLog runs it before returning, so the
    // value outlives the write.
    ResourceValuePtr made(MakeByteValue(value));
    return WriteAndLog(frame_, path, std::to_string(value), LocalWrites::ByAddressWhenKnown,
                       [&] { return WriteDeviceResource(*made, frame_, path); }) == 0;
}

bool LinkCameraWriter::WriteIntResource(const std::string& path, std::int32_t value)
{
    ResourceValuePtr made(MakeIntValue(value));
    return WriteAndLog(frame_, path, std::to_string(value), LocalWrites::ByAddressWhenKnown,
                       [&] { return WriteDeviceResource(*made, frame_, path); }) == 0;
}

std::optional<std::string> LinkCameraWriter::ReadTextResource(const std::string& path)
{
    CDevice* device = frame_.currentDevice();
    if (device == nullptr)
        return std::nullopt;
    ResourceValuePtr value = GetDeviceResource(device, frame_, path);
    return TextOfResource(value.get());
}

bool LinkCameraWriter::WriteWideTextResource(const std::string& path, const std::string& text)
{
    // Checked before the value is made: without a device this reports false, whereas the shortcuts
    // count that case as accepted.
    if (frame_.currentDevice() == nullptr)
        return false;
    ResourceValuePtr made(MakeWideStringValue(WideTextForCamera(text)));
    return SetDeviceResource(*made, frame_, path);
}
