#include "DeviceTextRead.h"

#include "DeviceResourceAccess.h"

std::optional<std::string> ReadDeviceText(CDevice& device, DeviceLinkHost& link, std::string_view path)
{
    const ResourceValuePtr value = GetDeviceResource(&device, link, path);
    if (!value)
        return std::nullopt;
    // Lists arrive as text too; wide texts and numbers do not count as an answer.
    if (value->type != kResourceTypeText && value->type != kResourceTypeList && value->type != kResourceTypeList2)
        return std::nullopt;
    return std::string(value->payload.text != nullptr ? value->payload.text : "");
}
