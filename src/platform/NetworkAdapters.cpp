#include "NetworkAdapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace {

NetworkAdapterInfo& EntryFor(std::vector<NetworkAdapterInfo>& adapters, const char* name)
{
    auto found = std::find_if(adapters.begin(), adapters.end(),
                              [name](const NetworkAdapterInfo& adapter) { return adapter.name == name; });
    if (found != adapters.end())
        return *found;
    adapters.push_back({});
    adapters.back().name = name;
    return adapters.back();
}

}  // namespace

std::vector<NetworkAdapterInfo> ReadNetworkAdapters()
{
    std::vector<NetworkAdapterInfo> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return adapters;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr)
            continue;
        NetworkAdapterInfo& adapter = EntryFor(adapters, entry->ifa_name);
        adapter.up = (entry->ifa_flags & IFF_UP) != 0;
        adapter.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        if (entry->ifa_addr == nullptr)
            continue;
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            if (link->sll_halen == adapter.hardwareAddress.size())
                std::memcpy(adapter.hardwareAddress.data(), link->sll_addr, adapter.hardwareAddress.size());
        } else if (entry->ifa_addr->sa_family == AF_INET) {
            char text[INET_ADDRSTRLEN] = {};
            const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
            if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
                adapter.ipv4Addresses.emplace_back(text);
        }
    }
    freeifaddrs(list);
    return adapters;
}
