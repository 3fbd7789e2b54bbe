/*
 * Filters the link's answers by type: payload.integer is read only from a byte or int value,
 * otherwise nothing is returned.
 */
#include "LinkMeasurementReader.h"

#include "DeviceResourceAccess.h"

std::optional<std::int32_t> LinkMeasurementReader::operator()(const std::string& path) const
{
    const ResourceValuePtr value = GetDeviceResource(device_, *host_, path);
    if (!value || (value->type != kResourceTypeByte && value->type != kResourceTypeInt))
        return std::nullopt;
    return value->payload.integer;
}
