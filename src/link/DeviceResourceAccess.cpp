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
    auto block = BuildLocalReadBlock(path);
    if (!block || frame.LocalResourceExchange(block->length, block->bytes.data()) < 0)
        return nullptr;
    return DecodeLocalValueAnswer(*block);
}

// A request too long for the block is not sent and counts as refused. A channel failure counts
// as accepted: the driver gives no answer to judge by.
bool WriteThroughLocalChannel(DeviceLinkHost& frame, const ResourceValue& value, std::string_view path)
{
    auto block = BuildLocalWriteBlock(value, path);
    if (!block)
        return false;
    const int status = frame.LocalResourceExchange(block->length, block->bytes.data());
    return status < 0 || !IsLocalRefusal(*block);
}

bool UsesLocalChannel(CDevice& device)
{
    if (!device.isLocal)
        return false;
    ResolveDeviceAddress(device);
    return device.address.empty();
}

// A press while the channel is down (lost, or not up yet) fails and starts connecting again.
bool SendTelnetButton(DeviceLinkHost& frame, const ResourceValue& value)
{
    CTelnetClient& client = frame.telnet();
    if (value.type != kResourceTypeText)
        return false;
    if (!client.connected) {
        TelnetConnect(frame);
        return false;
    }
    return TelnetSend(client, "bt " + std::string(value.payload.text) + "\r\n");
}

template <typename MakeValue>
void WriteShortcut(DeviceLinkHost& frame, std::string_view path, MakeValue makeValue)
{
    CDevice* device = frame.currentDevice();
    if (!device)
        return;
    const ResourceValuePtr value(makeValue());
    if (device->isLocal)
        WriteThroughLocalChannel(frame, *value, path);
    else
        SetDeviceResource(*value, frame, path);
}

}  // namespace

bool IsButtonPath(std::string_view path)
{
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
    CDevice* device = frame.currentDevice();
    if (!device)
        return false;
    if (UsesLocalChannel(*device))
        return WriteThroughLocalChannel(frame, value, path);
    if (device->telnetButtons && IsButtonPath(path))
        return SendTelnetButton(frame, value);

    const int result = NetworkResourceSet(value, device->address, HeaderLengthOf(*device), path, failure);
    if (outcome)
        *outcome = result;
    if (result == 0)
        return true;
    if (result == kCameraButtonRefused && device->useFrameHeader == 1 && IsButtonPath(path)) {
        // The press that met the refusal is not repeated; the next one goes over telnet.
        device->telnetButtons = true;
        TelnetConnect(frame);
    }
    return false;
}

void SetByteResource(DeviceLinkHost& frame, std::string_view path, std::int8_t byte)
{
    WriteShortcut(frame, path, [&] { return MakeByteValue(byte); });
}

void SetIntResource(DeviceLinkHost& frame, std::string_view path, std::int32_t integer)
{
    WriteShortcut(frame, path, [&] { return MakeIntValue(integer); });
}

void SetStringResource(DeviceLinkHost& frame, std::string_view path, std::string_view text)
{
    WriteShortcut(frame, path, [&] { return MakeStringValue(text); });
}

void SetWideStringResource(DeviceLinkHost& frame, std::string_view path, std::string_view text)
{
    if (!frame.currentDevice())
        return;
    const ResourceValuePtr value(MakeWideStringValue(WideTextForCamera(text)));
    SetDeviceResource(*value, frame, path);
}
