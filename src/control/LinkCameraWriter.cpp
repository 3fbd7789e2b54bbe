#include "LinkCameraWriter.h"

#include "DeviceLinkHost.h"
#include "DeviceResourceAccess.h"

CDevice* LinkCameraWriter::currentDevice() const
{
    return frame_.currentDevice();
}

void LinkCameraWriter::SetByteResource(const std::string& path, std::int8_t value)
{
    ::SetByteResource(frame_, path, value);
}

void LinkCameraWriter::SetIntResource(const std::string& path, std::int32_t value)
{
    ::SetIntResource(frame_, path, value);
}

void LinkCameraWriter::SetStringResource(const std::string& path, const std::string& text)
{
    ::SetStringResource(frame_, path, text);
}
