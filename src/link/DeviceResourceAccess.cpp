/*
 * Routes reads and writes of camera resources to one of three channels. A write tests them in
 * order: the capture driver for a local camera that still has no address, telnet for the button
 * path once the device is marked for it, and the network for the rest; a read knows only the first
 * and the last. Choosing the route can change the device: an address found by host name moves a
 * local camera to the network, and a refused button press can move later ones to telnet. Writes go
 * to the host's current device, reads name theirs.
 */
#include "DeviceResourceAccess.h"

#include "CDevice.h"
#include "CTelnetClient.h"
#include "DeviceLinkHost.h"
#include "HostNameResolver.h"
#include "LinkResult.h"
#include "LocalRequestBlock.h"
#include "NetworkResourceExchange.h"
#include "ResourceCodec.h"
#include "WideText.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr std::string_view kButtonPath = ".gui.button";

ResourceValuePtr ReadThroughLocalChannel(DeviceLinkHost& frame, std::string_view path)
{
    // One block serves both ways: the answer replaces the request in it and is decoded from there.
    auto block = BuildLocalReadBlock(path);
    if (!block || frame.LocalResourceExchange(block->length, block->bytes.data()) < 0)
        return nullptr;
    return DecodeLocalValueAnswer(*block);
}

// A request too long for the block is not sent (kLinkBadAnswer). A channel failure counts as
// accepted: the driver gives no answer to judge by. A refusal gives the camera's code.
int WriteThroughLocalChannel(DeviceLinkHost& frame, const ResourceValue& value, std::string_view path)
{
    auto block = BuildLocalWriteBlock(value, path);
    if (!block)
        return kLinkBadAnswer;
    const int status = frame.LocalResourceExchange(block->length, block->bytes.data());
    if (status < 0 || !IsLocalRefusal(*block))
        return 0;
    return block->bytes[kLocalMessageOffset + 1];
}

bool UsesLocalChannel(CDevice& device)
{
    if (!device.isLocal)
        return false;
    // Must come before the test: a lookup that succeeds fills the address and so turns the answer
    // to false. It may wait for the name service.
    ResolveDeviceAddress(device);
    return device.address.empty();
}

// A press while the channel is down (lost, or not up yet) fails and starts connecting again.
int SendTelnetButton(DeviceLinkHost& frame, const ResourceValue& value)
{
    if (value.type != kResourceTypeText)
        return kLinkBadAnswer;
    return frame.PressTelnetButton(value.payload.text);
}

template <typename MakeValue>
int WriteShortcut(DeviceLinkHost& frame, std::string_view path, MakeValue makeValue)
{
    CDevice* device = frame.currentDevice();
    if (!device)
        return 0;
    // Built only once a device is known. A local device then skips WriteDeviceResource, and with
    // it the host name lookup.
    const ResourceValuePtr value(makeValue());
    if (device->isLocal)
        return WriteThroughLocalChannel(frame, *value, path);
    return WriteDeviceResource(*value, frame, path);
}

}  // namespace

bool IsButtonPath(std::string_view path)
{
    // The four-iterator form also compares lengths, so ".gui.buttons" does not match. The casts
    // matter because tolower is undefined for negative char values.
    return std::equal(path.begin(), path.end(), kButtonPath.begin(), kButtonPath.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

int HeaderLengthOf(const CDevice& device)
{
    return device.useFrameHeader != 0 ? kFrameHeaderLength : 0;
}

void ResolveDeviceAddress(CDevice& device)
{
    if (!device.isLocal || !device.address.empty() || device.localChannelOnly)
        return;
    if (auto address = LookUpHostName(device.hostName))
        device.address = std::move(*address);
}

ResourceValuePtr GetDeviceResource(CDevice* device, DeviceLinkHost& frame, std::string_view path)
{
    if (!device)
        return nullptr;
    if (UsesLocalChannel(*device))
        return ReadThroughLocalChannel(frame, path);
    ResourceValuePtr value;
    if (NetworkResourceGet(device->address, HeaderLengthOf(*device), path, value) != 0)
        return nullptr;
    return value;
}

bool SetDeviceResource(const ResourceValue& value, DeviceLinkHost& frame, std::string_view path, int* outcome,
                       LinkFailure* failure)
{
    // Returns before `outcome` is touched; WriteDeviceResource would report the missing device as
    // kLinkGeneralFailure.
    if (frame.currentDevice() == nullptr)
        return false;
    const int result = WriteDeviceResource(value, frame, path, failure);
    if (outcome)
        *outcome = result;
    return result == 0;
}

int WriteDeviceResource(const ResourceValue& value, DeviceLinkHost& frame, std::string_view path, LinkFailure* failure)
{
    CDevice* device = frame.currentDevice();
    if (!device)
        return kLinkGeneralFailure;
    if (UsesLocalChannel(*device))
        return WriteThroughLocalChannel(frame, value, path);
    if (device->telnetButtons && IsButtonPath(path))
        return SendTelnetButton(frame, value);

    const int result = NetworkResourceSet(value, device->address, HeaderLengthOf(*device), path, failure);
    // Stricter than HeaderLengthOf, which takes any non-zero value: a device with useFrameHeader 2
    // still gets the header, but its refused buttons stay on the network.
    if (result == kCameraButtonRefused && device->useFrameHeader == 1 && IsButtonPath(path)) {
        // The press that met the refusal is not repeated; the next one goes over telnet.
        device->telnetButtons = true;
        frame.ConnectTelnet();
    }
    return result;
}

int SetByteResource(DeviceLinkHost& frame, std::string_view path, std::int8_t byte)
{
    return WriteShortcut(frame, path, [&] { return MakeByteValue(byte); });
}

int SetIntResource(DeviceLinkHost& frame, std::string_view path, std::int32_t integer)
{
    return WriteShortcut(frame, path, [&] { return MakeIntValue(integer); });
}

int SetStringResource(DeviceLinkHost& frame, std::string_view path, std::string_view text)
{
    return WriteShortcut(frame, path, [&] { return MakeStringValue(text); });
}

void SetWideStringResource(DeviceLinkHost& frame, std::string_view path, std::string_view text)
{
    if (!frame.currentDevice())
        return;
    const ResourceValuePtr value(MakeWideStringValue(WideTextForCamera(text)));
    SetDeviceResource(*value, frame, path);
}
