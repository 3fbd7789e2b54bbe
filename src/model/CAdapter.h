#pragma once

#include <cstdint>
#include <string>

// One local network adapter from which the subnet scan is run.
class CAdapter {
public:
    CAdapter() = default;
    virtual ~CAdapter() = default;
    CAdapter(const CAdapter&) = delete;
    CAdapter& operator=(const CAdapter&) = delete;

    std::string peerAddress;              // one above the adapter's own first IPv4 address
    std::uint32_t peerAddressValue = 0;   // the same, network byte order
    bool isCameraAdapter = false;         // hardware address begins 00-5C-2E
    // The directed broadcast of the adapter's own subnet (from its first address and netmask),
    // network byte order; 0 when the netmask is unknown or the subnet has no broadcast (/31, /32).
    std::uint32_t subnetBroadcastValue = 0;
};
