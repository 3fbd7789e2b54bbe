/*
 * Checks the way from rtnetlink bytes to adapter events on messages built in memory:
 * MessageBuilder lays them out, the decoders turn them into link and address records, and
 * AdapterEventTracker turns those into arrivals and removals. Feed joins the two halves. The
 * tracker keeps state between messages, so their order matters, and Seed has to come first for
 * links that were there at the start. Events carry the adapter's interface name, whose form is
 * tested separately. The last test reads the machine's real adapter table.
 */
#include "LinkMonitor.h"
#include "NetworkAdapters.h"
#include "Rtnetlink.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/rtnetlink.h>
#include <net/if.h>

#include <algorithm>
#include <cstring>

namespace {

// Builds rtnetlink messages as the kernel sends them.
class MessageBuilder {
public:
    // The body is the fixed struct behind the header, such as ifinfomsg. The header's own bytes
    // stay zero until Build, because the total length is known only then.
    MessageBuilder(std::uint16_t type, const void* body, std::size_t size) : type_(type)
    {
        bytes_.resize(NLMSG_LENGTH(size));
        std::memcpy(bytes_.data() + NLMSG_LENGTH(0), body, size);
    }
    // Appends one attribute and returns the builder for chaining. The length field counts header
    // and data but no padding: the text usb0 with its zero has 5 bytes, so the length is 9, and
    // the next attribute starts 12 bytes after this one.
    MessageBuilder& Add(std::uint16_t type, const void* data, std::size_t size)
    {
        // Padding goes in before an attribute, never after the last one, so a finished message can
        // end off a four-byte boundary.
        bytes_.resize(NLMSG_ALIGN(bytes_.size()));
        const std::size_t at = bytes_.size();
        bytes_.resize(at + RTA_LENGTH(size));
        rtattr header{static_cast<unsigned short>(RTA_LENGTH(size)), type};
        std::memcpy(bytes_.data() + at, &header, sizeof header);
        std::memcpy(bytes_.data() + at + RTA_LENGTH(0), data, size);
        return *this;
    }
    // The closing zero belongs to the attribute, hence the one byte more than the text.
    MessageBuilder& AddText(std::uint16_t type, const std::string& text) { return Add(type, text.c_str(), text.size() + 1); }
    // A nested attribute holding one text attribute.
    MessageBuilder& AddNestedText(std::uint16_t outer, std::uint16_t inner, const std::string& text)
    {
        std::vector<std::byte> nested(RTA_LENGTH(text.size() + 1));
        rtattr header{static_cast<unsigned short>(nested.size()), inner};
        std::memcpy(nested.data(), &header, sizeof header);
        std::memcpy(nested.data() + RTA_LENGTH(0), text.c_str(), text.size() + 1);
        // The nested flag shares the 16-bit type field with the attribute number, so a decoder has
        // to mask it off before it compares with IFLA_LINKINFO.
        return Add(outer | NLA_F_NESTED, nested.data(), nested.size());
    }
    RtnetlinkMessage Build() const
    {
        // Fills in the header on a copy and leaves the builder's own bytes as they are.
        std::vector<std::byte> bytes = bytes_;
        nlmsghdr header{};
        header.nlmsg_len = static_cast<std::uint32_t>(bytes.size());
        header.nlmsg_type = type_;
        std::memcpy(bytes.data(), &header, sizeof header);
        return {type_, bytes};
    }

private:
    std::uint16_t type_;
    std::vector<std::byte> bytes_;
};

// The link is marked up, and an empty kind leaves IFLA_LINKINFO out altogether instead of sending
// an empty text.
RtnetlinkMessage LinkMessage(std::uint16_t type, int index, const std::string& name,
                             std::array<std::uint8_t, 6> mac = {0x02, 0, 0, 0, 0, 1}, const std::string& kind = "")
{
    ifinfomsg info{};
    info.ifi_index = index;
    info.ifi_flags = IFF_UP;
    MessageBuilder builder(type, &info, sizeof info);
    builder.AddText(IFLA_IFNAME, name).Add(IFLA_ADDRESS, mac.data(), mac.size());
    if (!kind.empty())
        builder.AddNestedText(IFLA_LINKINFO, IFLA_INFO_KIND, kind);
    return builder.Build();
}

// Both lifetimes get the same value. 0xFFFFFFFF stands for an address that never expires and
// decodes as permanent; a finite one such as 86400 seconds decodes as leased.
RtnetlinkMessage AddressMessage(std::uint16_t type, int index, const char* local, std::uint32_t validLifetime)
{
    ifaddrmsg info{};
    info.ifa_family = AF_INET;
    info.ifa_index = static_cast<std::uint32_t>(index);
    info.ifa_prefixlen = 24;
    MessageBuilder builder(type, &info, sizeof info);
    // The two addresses differ on purpose: a decoder that took IFA_ADDRESS would report 10.9.9.9.
    in_addr peer{}, own{};
    inet_pton(AF_INET, "10.9.9.9", &peer);
    inet_pton(AF_INET, local, &own);
    ifa_cacheinfo lifetimes{};
    lifetimes.ifa_prefered = validLifetime;
    lifetimes.ifa_valid = validLifetime;
    builder.Add(IFA_ADDRESS, &peer, sizeof peer).Add(IFA_LOCAL, &own, sizeof own);
    builder.Add(IFA_CACHEINFO, &lifetimes, sizeof lifetimes);
    return builder.Build();
}

// The two addresses differ in their first three bytes alone, so the maker's part of an interface
// name can only come from those.
constexpr std::array<std::uint8_t, 6> kCameraMac{0x00, 0x5C, 0x2E, 0x00, 0x01, 0x02};
constexpr std::array<std::uint8_t, 6> kOtherMac{0x02, 0x11, 0x22, 0x00, 0x01, 0x02};

TEST(RtnetlinkDecode, LinkMessageGivesIndexNameHardwareAddressAndKind)
{
    const auto link = DecodeLinkMessage(LinkMessage(RTM_NEWLINK, 7, "veth-cam", kCameraMac, "veth"));
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->removed);
    EXPECT_EQ(link->index, 7u);
    EXPECT_EQ(link->name, "veth-cam");
    EXPECT_TRUE(link->hasHardwareAddress);
    EXPECT_EQ(link->hardwareAddress, kCameraMac);
    EXPECT_EQ(link->kind, "veth");
    EXPECT_TRUE(DecodeLinkMessage(LinkMessage(RTM_DELLINK, 7, "veth-cam"))->removed);
    // An address message yields no link, which Feed relies on when it tries the link decoder
    // first.
    EXPECT_FALSE(DecodeLinkMessage(AddressMessage(RTM_NEWADDR, 7, "10.0.0.1", 0xFFFFFFFFu)));
}

TEST(RtnetlinkDecode, AddressMessageGivesTheOwnAddressItsNetmaskAndWhetherItIsLeased)
{
    const auto fixed = DecodeAddressMessage(AddressMessage(RTM_NEWADDR, 3, "10.77.5.1", 0xFFFFFFFFu));
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->index, 3u);
    EXPECT_EQ(fixed->address, "10.77.5.1");  // IFA_LOCAL, not the point-to-point peer
    EXPECT_EQ(fixed->prefixLength, 24u);
    EXPECT_TRUE(fixed->permanent);
    const auto leased = DecodeAddressMessage(AddressMessage(RTM_NEWADDR, 3, "192.168.7.20", 86400));
    ASSERT_TRUE(leased);
    EXPECT_FALSE(leased->permanent);
}

TEST(RtnetlinkDecode, TruncatedAndOverlongMessagesAreRefusedWithoutReadingPastThem)
{
    RtnetlinkMessage link = LinkMessage(RTM_NEWLINK, 7, "veth-cam", kCameraMac);
    // The header claims more than the bytes hold: attributes are read only as far as the bytes go.
    nlmsghdr header;
    std::memcpy(&header, link.bytes.data(), sizeof header);
    header.nlmsg_len = 4096;
    std::memcpy(link.bytes.data(), &header, sizeof header);
    ASSERT_TRUE(DecodeLinkMessage(link));
    EXPECT_EQ(DecodeLinkMessage(link)->name, "veth-cam");

    RtnetlinkMessage cut = LinkMessage(RTM_NEWLINK, 7, "veth-cam");
    cut.bytes.resize(NLMSG_LENGTH(4));  // shorter than ifinfomsg
    EXPECT_FALSE(DecodeLinkMessage(cut));

    // A datagram whose second message is cut off yields only the first.
    std::vector<std::byte> datagram = LinkMessage(RTM_NEWLINK, 1, "a").bytes;
    // The next message of a datagram starts on a four-byte boundary. The first one here has 50
    // bytes and is padded to 52; without that the second would be looked for in the wrong place.
    datagram.resize(NLMSG_ALIGN(datagram.size()));
    const std::vector<std::byte> second = LinkMessage(RTM_NEWLINK, 2, "b").bytes;
    // Twenty bytes hold the 16-byte header and four bytes of the body, so the header can be read
    // but announces more than is there.
    datagram.insert(datagram.end(), second.begin(), second.begin() + 20);
    EXPECT_EQ(SplitRtnetlinkDatagram(datagram.data(), datagram.size()).size(), 1u);
}

TEST(AdapterNames, InterfaceNameCarriesMakerBusAndIndex)
{
    struct Case {
        const char* what;
        std::array<std::uint8_t, 6> mac;
        const char* bus;
        const char* vendor;
        const char* product;
        std::uint32_t index;
        const char* expected;
    };
    // The parts come in a fixed order: maker, bus, USB ids, index. An empty part drops out
    // together with its separator, and the ids are put in capitals, so 7a3e becomes VID_7A3E.
    const Case cases[] = {
        {"camera adapter on USB", kCameraMac, "USB", "7a3e", "1002", 7, "net#VEXO#USB#VID_7A3E&PID_1002#{7}"},
        {"camera adapter without USB ids", kCameraMac, "", "", "", 12, "net#VEXO#{12}"},
        {"other USB adapter", kOtherMac, "USB", "045e", "0301", 4, "net#USB#VID_045E&PID_0301#{4}"},
        {"IEEE-1394 adapter", kOtherMac, "1394", "", "", 5, "net#1394#{5}"},
        {"plain adapter", kOtherMac, "", "", "", 2, "net#{2}"},
    };
    for (const Case& c : cases) {
        NetworkAdapterInfo adapter;
        adapter.hardwareAddress = c.mac;
        adapter.bus = c.bus;
        adapter.usbVendorId = c.vendor;
        adapter.usbProductId = c.product;
        adapter.index = c.index;
        adapter.adapterName = AdapterNameForIndex(c.index);
        EXPECT_EQ(AdapterInterfaceName(adapter), c.expected) << c.what;
    }
    // Missing parts take their words along: without a product the text starts with Network
    // adapter, without a bus there is no "on", and without the last argument there are no
    // brackets.
    EXPECT_EQ(AdapterDescription("VEXO IR Camera", "USB", "cdc_ether"), "VEXO IR Camera on USB (cdc_ether)");
    EXPECT_EQ(AdapterDescription("", "", "veth"), "Network adapter (veth)");
    EXPECT_EQ(AdapterDescription("", "", ""), "Network adapter");
}

TEST(AdapterNames, NoAdapterNameOccursInAnotherAdaptersInterfaceName)
{
    // eth1, eth10 and veth1 as the kernel numbers them: 3, 30, 31.
    const std::uint32_t indices[] = {1, 3, 10, 30, 31, 103};
    // Tries all 36 ordered pairs. The braces around the index decide the outcome: {3} does not
    // occur in net#{30} or net#{103}, although the digit does. Code that searches for an adapter
    // by substring depends on this.
    for (std::uint32_t a : indices)
        for (std::uint32_t b : indices) {
            NetworkAdapterInfo other;
            other.index = b;
            other.adapterName = AdapterNameForIndex(b);
            const bool occurs = AdapterInterfaceName(other).find(AdapterNameForIndex(a)) != std::string::npos;
            EXPECT_EQ(occurs, a == b) << a << " in " << b;
        }
}

// A tracker whose sysfs tells that link 9 is a USB adapter of the maker's camera.
AdapterEventTracker MakeTracker()
{
    // The messages built here carry neither bus nor USB ids, so the tracker gets them through this
    // callback. Links other than 9 keep an empty bus and have no bus part in their names.
    return AdapterEventTracker([](NetworkAdapterInfo& adapter) {
        if (adapter.index == 9) {
            adapter.bus = "USB";
            adapter.usbVendorId = "7A3E";
            adapter.usbProductId = "1002";
        }
    });
}

// Decodes each message by its kind and collects the events in the order they were told. A message
// that neither decoder accepts adds nothing.
std::vector<AdapterChangeEvent> Feed(AdapterEventTracker& tracker, const std::vector<RtnetlinkMessage>& messages)
{
    std::vector<AdapterChangeEvent> events;
    for (const RtnetlinkMessage& message : messages) {
        std::vector<AdapterChangeEvent> told;
        if (auto link = DecodeLinkMessage(message))
            told = tracker.OnLink(*link);
        else if (auto address = DecodeAddressMessage(message))
            told = tracker.OnAddress(*address);
        events.insert(events.end(), told.begin(), told.end());
    }
    return events;
}

TEST(AdapterEventTracker, EventsPerInterface)
{
    using C = AdapterChange;
    struct Case {
        const char* what;
        std::vector<RtnetlinkMessage> messages;
        std::vector<AdapterChangeEvent> expected;
    };
    const Case cases[] = {
        {"one arrival however many link messages a new link sends",
         {LinkMessage(RTM_NEWLINK, 8, "veth0", kCameraMac), LinkMessage(RTM_NEWLINK, 8, "veth0", kCameraMac),
          AddressMessage(RTM_NEWADDR, 8, "10.77.5.1", 0xFFFFFFFFu), LinkMessage(RTM_NEWLINK, 8, "veth0", kCameraMac)},
         {{C::Arrival, "net#VEXO#{8}"}}},
        {"a rename keeps the name; the removal carries the name of the arrival",
         {LinkMessage(RTM_NEWLINK, 9, "usb0", kCameraMac), LinkMessage(RTM_NEWLINK, 9, "enx005c2e000102", kCameraMac),
          LinkMessage(RTM_DELLINK, 9, "enx005c2e000102", kCameraMac)},
         {{C::Arrival, "net#VEXO#USB#VID_7A3E&PID_1002#{9}"}, {C::Removal, "net#VEXO#USB#VID_7A3E&PID_1002#{9}"}}},
        {"a hardware address moved to the maker's identifier: gone under the old name, new under the new",
         {LinkMessage(RTM_NEWLINK, 8, "veth0", kOtherMac), LinkMessage(RTM_NEWLINK, 8, "veth0", kCameraMac)},
         {{C::Arrival, "net#{8}"}, {C::Removal, "net#{8}"}, {C::Arrival, "net#VEXO#{8}"}}},
        {"links present at start: no arrival, but removal; one without address arrives with its first",
         {LinkMessage(RTM_NEWLINK, 2, "eth0", kCameraMac), AddressMessage(RTM_NEWADDR, 2, "10.0.0.1", 0xFFFFFFFFu),
          AddressMessage(RTM_NEWADDR, 3, "10.0.1.1", 3600), AddressMessage(RTM_NEWADDR, 3, "10.0.1.7", 3600),
          LinkMessage(RTM_DELLINK, 2, "eth0", kCameraMac)},
         {{C::Arrival, "net#VEXO#{3}"}, {C::Removal, "net#VEXO#{2}"}}},
        {"a removal of a link never seen tells nothing", {LinkMessage(RTM_DELLINK, 44, "x")}, {}},
    };
    for (const Case& c : cases) {
        // A new tracker for each case, since links seen in one would silence arrivals in the next.
        AdapterEventTracker tracker = MakeTracker();
        NetworkAdapterInfo listed, bare;
        listed.index = 2;
        listed.hardwareAddress = kCameraMac;
        listed.ipv4Addresses = {"10.0.0.1"};
        bare.index = 3;
        bare.hardwareAddress = kCameraMac;
        // Link 2 has an address and counts as already announced. Link 3 differs by its empty
        // address list, which leaves its arrival still to be told.
        tracker.Seed({listed, bare});
        EXPECT_EQ(Feed(tracker, c.messages), c.expected) << c.what;
    }
}

TEST(AdapterEventTracker, ResyncAfterLostEventsTellsWhatChanged)
{
    AdapterEventTracker tracker = MakeTracker();
    // These two arrivals are dropped on purpose; only what Resync returns is compared.
    Feed(tracker, {LinkMessage(RTM_NEWLINK, 8, "veth0", kCameraMac), LinkMessage(RTM_NEWLINK, 10, "veth1", kOtherMac)});
    // The complete set of links after the gap: 8 is absent and gets a removal, 10 is known and
    // stays silent, 11 is new and arrives. The removal is expected ahead of the arrival.
    const auto present = {*DecodeLinkMessage(LinkMessage(RTM_NEWLINK, 10, "veth1", kOtherMac)),
                          *DecodeLinkMessage(LinkMessage(RTM_NEWLINK, 11, "veth2", kCameraMac))};
    const std::vector<AdapterChangeEvent> expected{{AdapterChange::Removal, "net#VEXO#{8}"},
                                                   {AdapterChange::Arrival, "net#VEXO#{11}"}};
    EXPECT_EQ(tracker.Resync(present), expected);
}

TEST(ReadNetworkAdapters, ListsLoopbackWithItsFixedAddressAndIndexName)
{
    const std::vector<NetworkAdapterInfo> table = ReadNetworkAdapters();
    const auto loopback = std::find_if(table.begin(), table.end(), [](const auto& a) { return a.loopback; });
    // Must stop the test when nothing was found, as the iterator is read from here on.
    ASSERT_NE(loopback, table.end());
    EXPECT_EQ(loopback->name, "lo");
    EXPECT_EQ(loopback->adapterName, AdapterNameForIndex(loopback->index));
    EXPECT_NE(loopback->index, 0u);
    // In a bare network namespace lo can be down and without an address, so the address checks
    // apply only when it is up.
    if (loopback->up) {
        ASSERT_FALSE(loopback->ipv4Addresses.empty());
        EXPECT_EQ(loopback->ipv4Addresses.front(), "127.0.0.1");
        // Prefix lengths go with the addresses by position. Comparing the whole vector also
        // demands that lo has just this one IPv4 address.
        EXPECT_EQ(loopback->ipv4PrefixLengths, std::vector<std::uint8_t>{8});
        EXPECT_FALSE(loopback->dhcp);
    }
    // Only the opening is checked; no event is awaited, because the test changes no link.
    EXPECT_TRUE(LinkMonitor::Open());
}

}  // namespace
