#pragma once

#include "BrowseResult.h"
#include "SharedText.h"

#include <atomic>
#include <cstdint>
#include <string>

// One selectable camera: one entry of the Devices menu. Records are shared by the device list
// that holds them and whoever is still working with one (the current device's record outlives
// its removal until another device is chosen); they are never copied.
//
// Threading: the fields worker threads write while the user-interface thread may read them are
// guarded each on its own: description, address and hostName (a DNS-SD resolution, the host-name
// lookup of a local camera), useFrameHeader (a scan match) and telnetButtons (a button write on
// the camera session's worker meeting the camera's refusal). supervisorButtons is written on the
// user-interface thread only; the other fields are set before the record is listed.
class CDevice {
public:
    CDevice() = default;
    virtual ~CDevice() = default;
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    std::string name;          // identity key; meaning depends on the source (see DeviceKinds)
    SharedText description;    // product description; decides the camera family
    std::string devicePath;    // capture device path of a local camera
    SharedText address;        // dotted IPv4 address, empty for local cameras until resolved
    SharedText hostName;       // DNS-SD host target or generated "ROVOV..." name
    std::string serialNumber;  // serial reported by a camera adapter at start-up
    bool isLocal = false;
    bool localChannelOnly = false;
    std::atomic<std::int32_t> useFrameHeader{0};  // 1: newer generation, 8-byte frame header, newer paths
    std::atomic<bool> telnetButtons{false};
    bool supervisorButtons = false;
    std::uint32_t menuId = 0;          // 0: no Devices-menu entry yet
    std::uint32_t interfaceIndex = 0;  // DNS-SD interface index; 0 for manual entries
    BrowseResult browseReply;
};
