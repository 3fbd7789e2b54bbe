#pragma once

#include "BrowseResult.h"

#include <cstdint>
#include <string>

// One selectable camera: one entry of the Devices menu. Records are owned by the device list
// that holds them and are never copied once listed.
//
// After a record is in the list only useFrameHeader (scan match), telnetButtons, supervisorButtons
// and address (host-name resolution) change, each written by one thread at a time.
class CDevice {
public:
    CDevice() = default;
    virtual ~CDevice() = default;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    std::string name;          // identity key; meaning depends on the source (see DeviceKinds)
    std::string description;   // product description; decides the camera family
    std::string devicePath;    // capture device path of a local camera
    std::string address;       // dotted IPv4 address, empty for local cameras until resolved
    std::string hostName;      // DNS-SD host target or generated "ROVOV..." name
    std::string serialNumber;  // serial reported by a camera adapter at start-up
    bool isLocal = false;
    bool localChannelOnly = false;
    std::int32_t useFrameHeader = 0;  // 1: newer generation, 8-byte frame header, newer paths
    bool telnetButtons = false;
    bool supervisorButtons = false;
    std::uint32_t menuId = 0;          // 0: no Devices-menu entry yet
    std::uint32_t interfaceIndex = 0;  // DNS-SD interface index; 0 for manual entries
    BrowseResult browseReply;
};
