#include "SubnetScan.h"

#include "NetBiosNodeStatus.h"

#include <arpa/inet.h>

AdapterList BuildAdapterList(const std::vector<NetworkAdapterInfo>& table)
{
    AdapterList adapters;
    for (const NetworkAdapterInfo& entry : table) {
        // A link without IPv4 address has nothing to probe from; a Windows adapter table would
        // list it at 0.0.0.0 and probe 0.0.255.255, which no route on Linux carries.
        if (!entry.up || entry.loopback || entry.ipv4Addresses.empty())
            continue;
        const auto peer = PeerAddressOf(entry.ipv4Addresses.front());
        if (!peer)
            continue;
        auto adapter = std::make_unique<CAdapter>();
        adapter->peerAddressValue = peer->networkOrder;
        adapter->peerAddress = peer->text;
        adapter->isCameraAdapter = IsCameraAdapterHardware(entry.hardwareAddress);
        if (!entry.ipv4PrefixLengths.empty())
            if (const auto broadcast = SubnetBroadcastOf(entry.ipv4Addresses.front(), entry.ipv4PrefixLengths.front()))
                adapter->subnetBroadcastValue = htonl(*broadcast);
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

void ScanSubnets(ISubnetProbe& probe, AdapterList& adapters, ScanHitList& scanHits)
{
    scanHits.clear();
    adapters = BuildAdapterList(probe.ReadAdapters());
    for (const auto& adapter : adapters)
        probe.ProbeAdapter(*adapter, kScanProbeName, scanHits);
}
