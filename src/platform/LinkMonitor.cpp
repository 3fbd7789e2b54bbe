/*
 * Turns rtnetlink messages into arrivals and removals by comparing them with a table of known
 * links, keyed by interface index. LinkMonitor::Open subscribes and then seeds the table;
 * afterwards Receive decodes the waiting messages and passes them to OnLink or OnAddress. When
 * messages were lost, Receive reads the links anew and lets Resync settle the difference.
 */
#include "LinkMonitor.h"

#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <set>

AdapterEventTracker::AdapterEventTracker(Describe describe) : describe_(std::move(describe)) {}

void AdapterEventTracker::Seed(const std::vector<NetworkAdapterInfo>& present)
{
    for (const NetworkAdapterInfo& adapter : present) {
        Known& known = known_[adapter.index];
        known.adapter = adapter;
        known.interfaceName = AdapterInterfaceName(adapter);
        // A link without an IPv4 address is known but not announced, which leaves its arrival to
        // OnAddress.
        known.announced = !adapter.ipv4Addresses.empty();
    }
}

std::vector<AdapterChangeEvent> AdapterEventTracker::OnLink(const LinkFacts& link)
{
    std::vector<AdapterChangeEvent> events;
    auto found = known_.find(link.index);
    if (link.removed) {
        if (found != known_.end()) {
            // The stored name is used, since the removal has to match the name told earlier; it
            // must be read before the entry is erased.
            events.push_back({AdapterChange::Removal, found->second.interfaceName});
            known_.erase(found);
        }
        return events;
    }
    if (found == known_.end()) {
        Known known;
        known.adapter.index = link.index;
        known.adapter.name = link.name;
        known.adapter.adapterName = AdapterNameForIndex(link.index);
        known.adapter.hardwareAddress = link.hardwareAddress;
        // Runs before the interface name is built, so that the name can draw on what describe_
        // fills in.
        if (describe_)
            describe_(known.adapter);
        known.interfaceName = AdapterInterfaceName(known.adapter);
        // Set at once, so the link's first address brings no second arrival.
        known.announced = true;
        events.push_back({AdapterChange::Arrival, known.interfaceName});
        known_.emplace(link.index, std::move(known));
        return events;
    }
    Known& known = found->second;
    known.adapter.name = link.name;
    // A message without a hardware address keeps the known one; overwriting it could change the
    // name and tell a false removal and arrival.
    if (link.hasHardwareAddress)
        known.adapter.hardwareAddress = link.hardwareAddress;
    const std::string name = AdapterInterfaceName(known.adapter);
    // Repeated messages that leave the interface name as it was end here without an event.
    if (name == known.interfaceName)
        return events;
    // A link never announced has no old name to take back, so it gets only the arrival.
    if (known.announced)
        events.push_back({AdapterChange::Removal, known.interfaceName});
    events.push_back({AdapterChange::Arrival, name});
    known.interfaceName = name;
    known.announced = true;
    return events;
}

std::vector<AdapterChangeEvent> AdapterEventTracker::OnAddress(const AddressFacts& address)
{
    std::vector<AdapterChangeEvent> events;
    auto found = known_.find(address.index);
    // Losing an address leaves announced set, so getting one again later tells nothing.
    if (address.removed || found == known_.end() || found->second.announced)
        return events;
    found->second.announced = true;
    events.push_back({AdapterChange::Arrival, found->second.interfaceName});
    return events;
}

std::vector<AdapterChangeEvent> AdapterEventTracker::Resync(const std::vector<LinkFacts>& present)
{
    std::vector<AdapterChangeEvent> events;
    std::set<std::uint32_t> indices;
    for (const LinkFacts& link : present)
        indices.insert(link.index);
    // Removals come first, then OnLink handles what is present. With links 2 and 3 known and 3 and
    // 5 present, 2 is removed, 3 stays silent if its name is unchanged, and 5 arrives.
    for (auto it = known_.begin(); it != known_.end();) {
        if (indices.count(it->first) == 0) {
            events.push_back({AdapterChange::Removal, it->second.interfaceName});
            it = known_.erase(it);
        } else {
            ++it;
        }
    }
    for (const LinkFacts& link : present)
        for (AdapterChangeEvent& event : OnLink(link))
            events.push_back(std::move(event));
    return events;
}

std::unique_ptr<LinkMonitor> LinkMonitor::Open()
{
    std::unique_ptr<LinkMonitor> monitor(new LinkMonitor());
    if (!monitor->events_.IsValid())
        return nullptr;
    // Subscribed before the table is read: a link that comes meanwhile is told once, by whichever
    // of the two sees it first.
    monitor->tracker_.Seed(ReadNetworkAdapters());
    return monitor;
}

LinkMonitor::LinkMonitor()
    : events_(RTMGRP_LINK | RTMGRP_IPV4_IFADDR),
      tracker_([](NetworkAdapterInfo& adapter) { DescribeAdapter(adapter, {}); })
{
}

std::vector<AdapterChangeEvent> LinkMonitor::Receive()
{
    std::vector<AdapterChangeEvent> events;
    bool overflowed = false;
    for (const RtnetlinkMessage& message : events_.ReceivePending(&overflowed)) {
        std::vector<AdapterChangeEvent> told;
        if (const std::optional<LinkFacts> link = DecodeLinkMessage(message))
            told = tracker_.OnLink(*link);
        else if (const std::optional<AddressFacts> address = DecodeAddressMessage(message))
            told = tracker_.OnAddress(*address);
        events.insert(events.end(), told.begin(), told.end());
    }
    if (overflowed) {
        // Events were dropped: what changed is read from the links present now.
        RtnetlinkSocket dump;
        std::vector<LinkFacts> present;
        for (const RtnetlinkMessage& message : dump.Dump(RTM_GETLINK, AF_UNSPEC))
            if (std::optional<LinkFacts> link = DecodeLinkMessage(message))
                present.push_back(std::move(*link));
        // An empty list is not taken as the truth, because Resync would then report every known
        // adapter as removed.
        if (!present.empty()) {
            std::vector<AdapterChangeEvent> told = tracker_.Resync(present);
            events.insert(events.end(), told.begin(), told.end());
        }
    }
    return events;
}
