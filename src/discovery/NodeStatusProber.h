#pragma once

#include "SubnetScan.h"

#include <cstdint>

// The real node-status probe: one UDP socket per adapter (address reuse, broadcast), the
// 50-byte query sent once to each of the adapter's destinations (a destination without a route
// does not keep the query from the others), answers collected until the whole second of sending
// plus two has begun, each receive waiting at most one second; at most kMaxScanHitsPerAdapter
// hits are kept of one probe.
//
// Threading: no state beyond the port; any thread may call it, each call with its own socket.
class NodeStatusProber : public ISubnetProbe {
public:
    // The destination port is the name-service port; tests on loopback give another one.
    explicit NodeStatusProber(std::uint16_t port = 137) : port_(port) {}

    std::vector<NetworkAdapterInfo> ReadAdapters() override;
    void ProbeAdapter(const CAdapter& adapter, const std::string& probeName, ScanHitList& scanHits) override;

private:
    std::uint16_t port_;
};
