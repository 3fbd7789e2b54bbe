#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One network link of the machine as the adapter table lists it: its IPv4 addresses (dotted, in
// the order the system gives them) and its hardware address.
struct NetworkAdapterInfo {
    std::string name;
    std::vector<std::string> ipv4Addresses;
    std::array<std::uint8_t, 6> hardwareAddress{};
    bool up = false;
    bool loopback = false;
};

// The machine's links in interface order (getifaddrs: the link entries give the hardware address
// and the flags, the IPv4 entries the addresses). Empty when the table cannot be read.
std::vector<NetworkAdapterInfo> ReadNetworkAdapters();
