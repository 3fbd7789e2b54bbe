#pragma once

#include "NetworkAdapters.h"
#include "Rtnetlink.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Plug and unplug of network adapters, from the kernel's rtnetlink link and IPv4 address events
// of the program's own network namespace, told as device-interface arrivals and removals named
// as AdapterInterfaceName builds them.
//
//   a link the program has not seen yet               -> one arrival, however many link
//                                                        messages it sends afterwards
//   a link present at start without an IPv4 address    -> an arrival when it gets its first one
//                                                        (it could not be listed at start)
//   a link whose hardware address moves into or out of -> removal under the old name, arrival
//   the maker's company identifier                        under the new one
//   a link deleted (or moved to another namespace)     -> removal, named as it arrived
//
// Threading: one thread owns a monitor (the user-interface thread waits on fd() and calls
// Receive() when it is readable); the tracker is plain state of that thread.

enum class AdapterChange { Arrival, Removal };

struct AdapterChangeEvent {
    AdapterChange change = AdapterChange::Arrival;
    std::string interfaceName;

    friend bool operator==(const AdapterChangeEvent&, const AdapterChangeEvent&) = default;
};

// The rules above, over decoded messages. describe fills what sysfs tells of a new link (bus,
// USB identifiers) once, when the link is first seen; later messages change only its hardware
// address, so a transient sysfs failure never renames a known adapter.
class AdapterEventTracker {
public:
    using Describe = std::function<void(NetworkAdapterInfo& adapter)>;

    explicit AdapterEventTracker(Describe describe);

    // Links present when watching begins: known without an arrival.
    void Seed(const std::vector<NetworkAdapterInfo>& present);
    std::vector<AdapterChangeEvent> OnLink(const LinkFacts& link);
    std::vector<AdapterChangeEvent> OnAddress(const AddressFacts& address);
    // After lost events: the links present now, compared with the known ones.
    std::vector<AdapterChangeEvent> Resync(const std::vector<LinkFacts>& present);

private:
    struct Known {
        NetworkAdapterInfo adapter;
        std::string interfaceName;
        bool announced = false;  // an arrival was told, or it was listed at start
    };

    Describe describe_;
    std::map<std::uint32_t, Known> known_;
};

// What the window needs of a monitor; tests give fakes.
class ILinkMonitor {
public:
    virtual ~ILinkMonitor() = default;
    // Readable when events wait.
    virtual int fd() const = 0;
    // The arrivals and removals of every message waiting now, in order; never blocks.
    virtual std::vector<AdapterChangeEvent> Receive() = 0;
};

class LinkMonitor : public ILinkMonitor {
public:
    // A monitor subscribed to link and IPv4 address events that knows the links present now;
    // null when rtnetlink cannot be opened.
    static std::unique_ptr<LinkMonitor> Open();

    int fd() const override { return events_.fd(); }
    std::vector<AdapterChangeEvent> Receive() override;

private:
    LinkMonitor();

    RtnetlinkSocket events_;
    AdapterEventTracker tracker_;
};
