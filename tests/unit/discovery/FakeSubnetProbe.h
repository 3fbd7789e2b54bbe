/*
 * Stands in for the network during a scan: it returns a preset adapter table and turns preset
 * answers into scan hits. Tests fill both before scanning, keying answers by the peer address, not
 * the adapter's own.
 */
#pragma once

#include "SubnetScan.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

// Adapter table and probe answers set by the test; records which peers were probed.
class FakeSubnetProbe : public ISubnetProbe {
public:
    std::vector<NetworkAdapterInfo> table;
    // Answers per adapter peer address: (sender address, NetBIOS name as received).
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> answers;
    std::vector<std::string> probed;

    std::vector<NetworkAdapterInfo> ReadAdapters() override { return table; }
    void ProbeAdapter(const CAdapter& adapter, const std::string& probeName, ScanHitList& scanHits) override
    {
        probed.push_back(adapter.peerAddress + " " + probeName);
        // A peer without preset answers gets an empty list from operator[] and so yields no hits.
        for (const auto& [address, name] : answers[adapter.peerAddress]) {
            auto hit = std::make_unique<CCamera>();
            hit->address = address;
            hit->name = name;
            scanHits.push_back(std::move(hit));
        }
    }

    void AddAdapter(const std::string& name, const std::string& address, bool camera = false)
    {
        NetworkAdapterInfo info;
        info.name = name;
        info.ipv4Addresses = {address};
        // The camera variant starts with 00 5C 2E, the prefix IsCameraAdapterHardware accepts; the
        // other one does not.
        info.hardwareAddress = camera ? std::array<std::uint8_t, 6>{0x00, 0x5C, 0x2E, 0, 0, 1}
                                      : std::array<std::uint8_t, 6>{0x02, 0, 0, 0, 0, 1};
        info.up = true;
        table.push_back(info);
    }
};
