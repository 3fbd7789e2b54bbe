#include "LinkCameraWriter.h"

#include "DeviceLinkHost.h"
#include "DeviceResourceAccess.h"
#include "ResourceValue.h"
#include "TextResource.h"
#include "WideText.h"

CDevice* LinkCameraWriter::currentDevice() const
{
    return frame_.currentDevice();
}

int LinkCameraWriter::SetByteResource(const std::string& path, std::int8_t value)
{
    return ::SetByteResource(frame_, path, value);
}

int LinkCameraWriter::SetIntResource(const std::string& path, std::int32_t value)
{
    return ::SetIntResource(frame_, path, value);
}

int LinkCameraWriter::SetStringResource(const std::string& path, const std::string& text)
{
    return ::SetStringResource(frame_, path, text);
}

std::optional<std::int32_t> LinkCameraWriter::ReadIntResource(const std::string& path)
{
    ResourceValuePtr value = GetDeviceResource(frame_.currentDevice(), frame_, path);
    if (!value || (value->type != kResourceTypeByte && value->type != kResourceTypeInt))
        return std::nullopt;
    return value->payload.integer;
}

bool LinkCameraWriter::WriteByteResource(const std::string& path, std::int8_t value)
{
    ResourceValuePtr made(MakeByteValue(value));
    return SetDeviceResource(*made, frame_, path);
}

bool LinkCameraWriter::WriteIntResource(const std::string& path, std::int32_t value)
{
    ResourceValuePtr made(MakeIntValue(value));
    return SetDeviceResource(*made, frame_, path);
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
    if (frame_.currentDevice() == nullptr)
        return false;
    ResourceValuePtr made(MakeWideStringValue(WideTextForCamera(text)));
    return SetDeviceResource(*made, frame_, path);
}
