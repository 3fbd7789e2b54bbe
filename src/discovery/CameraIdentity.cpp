/*
 * Falls through serial number, address and path, copying the address once before testing it.
 */
#include "CameraIdentity.h"

std::string CameraIdentity(const CDevice& device)
{
    if (!device.serialNumber.empty())
        return device.serialNumber;
    std::string address = device.address.get();
    if (!address.empty())
        return address;
    return device.devicePath;
}
