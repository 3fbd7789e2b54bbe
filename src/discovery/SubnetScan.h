#pragma once

#include "CAdapter.h"
#include "CCamera.h"
#include "NetworkAdapters.h"

#include <memory>
#include <string>
#include <vector>

using AdapterList = std::vector<std::unique_ptr<CAdapter>>;
using ScanHitList = std::vector<std::unique_ptr<CCamera>>;

// What the subnet scan needs of the machine: its adapter table and one node-status probe
// through one adapter. NodeStatusProber is the real one; tests fake it.
class ISubnetProbe {
public:
    virtual ~ISubnetProbe() = default;
    virtual std::vector<NetworkAdapterInfo> ReadAdapters() = 0;
    // Sends the query for probeName through the adapter's network (to each of its
    // ProbeDestinations) and appends one hit per valid answer to scanHits. A camera that
    // answers more than one query gives more than one hit; the scan pass matches hits by address.
    virtual void ProbeAdapter(const CAdapter& adapter, const std::string& probeName, ScanHitList& scanHits) = 0;
};

// One record per adapter that is up, is no loopback and has an IPv4 address whose successor is
// not 0, in table order: peer address = first address + 1, camera adapter by 00-5C-2E, subnet
// broadcast from the first address and its netmask.
AdapterList BuildAdapterList(const std::vector<NetworkAdapterInfo>& table);

// The scan of one pass: rebuilds adapters, empties scanHits, probes every adapter in order
// with "INFRARED".
void ScanSubnets(ISubnetProbe& probe, AdapterList& adapters, ScanHitList& scanHits);
