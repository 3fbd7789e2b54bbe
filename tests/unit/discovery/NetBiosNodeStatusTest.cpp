/*
 * Checks the NetBIOS node status exchange at byte level, from the query and its encoded name to
 * the parsing of answers and the choice of addresses the query is sent to. Small builders assemble
 * answer datagrams and adapters, and tables of cases then compare results with expected values.
 * Parsing tells two outcomes apart: no value for a datagram that is rejected, and an empty string
 * for a valid answer without a unique name. Address helpers mix byte orders: adapter fields hold
 * network order, while the computed destinations are in host order.
 */
#include "NetBiosNodeStatus.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// High byte first, the network order of every 16-bit field in the datagram.
void Put16(Bytes& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

struct NameEntry {
    std::string text;  // written as it stands, then a zero byte unless omitted
    std::uint16_t flags;
    // False leaves out the zero byte, so the text runs straight into the flags word.
    bool terminated = true;
};

// An answer as a camera sends it: header, 44 bytes of answer record, the name table.
Bytes Answer(const std::vector<NameEntry>& names, std::uint16_t flags = 0x8410,
             std::array<std::uint16_t, 4> counts = {0, 1, 0, 0}, std::uint16_t id = 0xAA55)
{
    Bytes bytes;
    Put16(bytes, id);
    Put16(bytes, flags);
    for (std::uint16_t count : counts)
        Put16(bytes, count);
    // Six 16-bit fields make a 12-byte header; growing to 56 adds the 44 record bytes as filler,
    // which puts the name count at index 56 and the first name at 57.
    bytes.resize(56, 0x41);
    bytes.push_back(static_cast<std::uint8_t>(names.size()));
    for (const NameEntry& name : names) {
        bytes.insert(bytes.end(), name.text.begin(), name.text.end());
        if (name.terminated)
            bytes.push_back(0);
        Put16(bytes, name.flags);
    }
    return bytes;
}

// 15 characters padded with blanks, the suffix byte 0 ending the text: an RFC 1002 entry.
std::string Padded(const std::string& name)
{
    std::string text = name;
    // Resizing pads short names and would also cut longer ones to 15 characters.
    text.resize(15, ' ');
    return text;
}

TEST(NodeStatusQuery, IsTheFiftyBytesOfTheInfraredQuery)
{
    const NodeStatusQuery query = BuildNodeStatusQuery("INFRARED");
    // The 12-byte header and the length byte 32 come first, so the encoded name occupies bytes 13
    // to 44 and five more bytes complete the fifty.
    const std::string encoded(query.begin() + 13, query.begin() + 45);
    EXPECT_EQ(encoded, "EJEOEGFCEBFCEFEECACACACACACACACA");
    const Bytes head(query.begin(), query.begin() + 13);
    EXPECT_EQ(head, (Bytes{0xAA, 0x55, 0x00, 0x10, 0, 1, 0, 0, 0, 0, 0, 0, 32}));
    const Bytes tail(query.begin() + 45, query.end());
    // The zero ends the name, followed by the node status type 0x0021 and the internet class
    // 0x0001.
    EXPECT_EQ(tail, (Bytes{0, 0x00, 0x21, 0x00, 0x01}));
}

TEST(NodeStatusQuery, NamesAreCutAtSixteenAndPadded)
{
    // The last case takes its expected value from the encoder itself, so it only shows that
    // characters after the sixteenth are ignored; the check after the loop pins down the
    // sixteenth.
    struct Case {
        const char* name;
        std::string encoded;
    } cases[] = {
        {"", "CACACACACACACACACACACACACACACACA"},
        {"A", "EBCACACACACACACACACACACACACACACA"},
        {"ABCDEFGHIJKLMNOPQRS", EncodeNetBiosName("ABCDEFGHIJKLMNOP")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeNetBiosName(c.name), c.encoded) << c.name;
        EXPECT_EQ(EncodeNetBiosName(c.name).size(), 32u);
    }
    EXPECT_EQ(EncodeNetBiosName("ABCDEFGHIJKLMNOP").substr(30), "FA") << "the sixteenth byte is P, no blank";
}

TEST(NodeStatusAnswer, TableOfDatagrams)
{
    // Bit 0x8000 in an entry's flags marks a group name. In the unterminated case the bytes after
    // the text are 00 04 58 00 80 00: the first 00 ends the text, 04 58 is read as the flags of a
    // unique name, and the next entry is an empty text with group flags 80 00, so the first name
    // stands.
    struct Case {
        const char* what;
        Bytes datagram;
        std::optional<std::string> name;
    } cases[] = {
        {"one unique name", Answer({{Padded("CAMERA1"), 0x0400}}), Padded("CAMERA1")},
        {"group names are skipped", Answer({{Padded("CAM"), 0x0400}, {Padded("WORKGROUP"), 0x8400}}), Padded("CAM")},
        {"the last unique name is kept", Answer({{"FIRST", 0x0400}, {"SECOND", 0x0000}}), "SECOND"},
        {"only group names: an empty name", Answer({{"GROUP", 0x8000}}), ""},
        {"no names", Answer({}), ""},
        // No zero byte of its own: the text ends at the flags' high byte, the flags word is 0x04 'X',
        // and the next entry is the empty text at X's terminator.
        {"a suffix byte runs on to the next zero", Answer({{"CAM \x1b", 0x0004, false}, {"X", 0x8000}}),
         std::string("CAM \x1b")},
        {"flags without the broadcast bit", Answer({{"CAM", 0x0400}}, 0x8400), std::nullopt},
        {"flags with more bits", Answer({{"CAM", 0x0400}}, 0x8510), std::nullopt},
        {"additional count 1", Answer({{"CAM", 0x0400}}, 0x8410, {0, 1, 0, 1}), std::nullopt},
        {"question count 1", Answer({{"CAM", 0x0400}}, 0x8410, {1, 1, 0, 0}), std::nullopt},
        {"two answers", Answer({{"CAM", 0x0400}}, 0x8410, {0, 2, 0, 0}), std::nullopt},
        {"authority count 1", Answer({{"CAM", 0x0400}}, 0x8410, {0, 1, 1, 0}), std::nullopt},
        {"other transaction id", Answer({{"CAM", 0x0400}}, 0x8410, {0, 1, 0, 0}, 0x1234), std::nullopt},
        {"header only", Bytes{0xAA, 0x55, 0x84, 0x10, 0, 0, 0, 1, 0, 0, 0, 0}, std::nullopt},
        {"empty", Bytes{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseNodeStatusAnswer(c.datagram.data(), c.datagram.size()), c.name) << c.what;
}

TEST(NodeStatusAnswer, NameTablesThatDoNotFitAreNotRead)
{
    // Counts more entries than were sent: the reader stops at the received bytes.
    Bytes overlong = Answer({{Padded("CAM"), 0x0400}});
    // Index 56 is the name count; five are claimed, but the data ends after one 18-byte entry.
    overlong[56] = 5;
    EXPECT_EQ(ParseNodeStatusAnswer(overlong.data(), overlong.size()), std::nullopt);

    // The received bytes end inside a name or its flags word.
    const Bytes whole = Answer({{Padded("CAM"), 0x0400}});
    // 57 bytes end right after the count, 60 end inside the name, and one byte short of the whole
    // leaves half a flags word.
    for (std::size_t cut : {std::size_t{57}, std::size_t{60}, whole.size() - 1}) {
        const Bytes cutShort(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(ParseNodeStatusAnswer(cutShort.data(), cutShort.size()), std::nullopt) << cut;
    }

    // A longer datagram is read as its first 200 bytes: twelve 18-byte entries do not fit.
    std::vector<NameEntry> many(12, NameEntry{Padded("N"), 0x0400});
    // Twelve entries need 57 + 12 * 18 = 273 bytes. Within 200 bytes seven fit, ending at 183,
    // while an eighth would end at 201; the claimed count must fit as a whole, or no name is
    // returned, even though the first entries are complete.
    const Bytes big = Answer(many);
    ASSERT_GT(big.size(), kNodeStatusReceiveSize);
    EXPECT_EQ(ParseNodeStatusAnswer(big.data(), big.size()), std::nullopt);
    std::vector<NameEntry> fits(7, NameEntry{Padded("N"), 0x0400});
    const Bytes small = Answer(fits);
    EXPECT_EQ(ParseNodeStatusAnswer(small.data(), small.size()), Padded("N"));
}

std::unique_ptr<CAdapter> AdapterAt(const std::string& address, bool camera = false)
{
    auto adapter = std::make_unique<CAdapter>();
    const auto peer = PeerAddressOf(address);
    // A fatal assertion cannot be used in a function that returns a value, so the failure is
    // recorded and the test below keeps the fields from being filled from an empty optional.
    EXPECT_TRUE(peer.has_value()) << address;
    if (peer) {
        adapter->peerAddressValue = peer->networkOrder;
        adapter->peerAddress = peer->text;
    }
    adapter->isCameraAdapter = camera;
    return adapter;
}

std::string Dotted(std::uint32_t hostOrder)
{
    // inet_ntoa returns a static buffer that the next call overwrites; returning std::string
    // copies the text in time.
    in_addr address{htonl(hostOrder)};
    return inet_ntoa(address);
}

TEST(ProbeDestination, FollowsTheFirstOctets)
{
    struct Case {
        const char* address;
        bool camera;
        const char* peer;
        const char* destination;
    } cases[] = {
        {"192.168.1.10", false, "192.168.1.11", "192.168.1.255"},
        {"10.1.2.3", false, "10.1.2.4", "10.1.255.255"},
        {"172.16.5.4", false, "172.16.5.5", "172.16.255.255"},
        {"192.168.1.255", false, "192.168.2.0", "192.168.2.255"},
        {"192.168.0.1", true, "192.168.0.2", "192.168.0.2"},
        {"10.77.0.1", true, "10.77.0.2", "10.77.0.2"},
        {"0.0.0.0", false, "0.0.0.1", "0.0.255.255"},
        {"10.77.255.255", false, "10.78.0.0", "10.78.255.255"},
    };
    for (const Case& c : cases) {
        const auto adapter = AdapterAt(c.address, c.camera);
        EXPECT_EQ(adapter->peerAddress, c.peer) << c.address;
        EXPECT_EQ(Dotted(ProbeDestination(*adapter)), c.destination) << c.address;
    }
}

// The query goes to the destination above and, where the adapter's own subnet broadcast is
// known and differs, there too: a /24 outside 192.x is reached.
TEST(ProbeDestinations, AddTheSubnetBroadcastWhereItDiffers)
{
    struct Case {
        const char* address;
        unsigned prefixLength;  // 0: netmask unknown
        bool camera;
        std::vector<std::string> destinations;
    } cases[] = {
        {"10.78.5.1", 24, false, {"10.78.255.255", "10.78.5.255"}},
        {"10.77.0.1", 16, false, {"10.77.255.255"}},
        {"192.168.1.10", 24, false, {"192.168.1.255"}},
        {"192.168.1.10", 16, false, {"192.168.1.255", "192.168.255.255"}},
        {"172.16.5.4", 20, false, {"172.16.255.255", "172.16.15.255"}},
        {"10.1.2.3", 8, false, {"10.1.255.255", "10.255.255.255"}},
        {"10.1.2.3", 0, false, {"10.1.255.255"}},
        {"10.1.2.3", 31, false, {"10.1.255.255"}},
        {"10.1.2.3", 32, false, {"10.1.255.255"}},
        {"10.78.5.1", 24, true, {"10.78.5.2"}},
    };
    for (const Case& c : cases) {
        auto adapter = AdapterAt(c.address, c.camera);
        // The helper returns host order and the field holds network order, hence the conversion;
        // without a result the field keeps its default.
        if (const auto broadcast = SubnetBroadcastOf(c.address, c.prefixLength))
            adapter->subnetBroadcastValue = htonl(*broadcast);
        std::vector<std::string> destinations;
        for (const std::uint32_t destination : ProbeDestinations(*adapter))
            destinations.push_back(Dotted(destination));
        EXPECT_EQ(destinations, c.destinations) << c.address << "/" << c.prefixLength;
    }
    EXPECT_FALSE(SubnetBroadcastOf("not an address", 24).has_value());
    EXPECT_FALSE(SubnetBroadcastOf("10.1.2.300", 24).has_value());
}

TEST(ProbeDestination, AddressesThatGiveNoPeer)
{
    // The first text is a valid address, but adding one to it would wrap round to 0.0.0.0.
    for (const char* text : {"255.255.255.255", "not an address", "300.1.1.1"})
        EXPECT_FALSE(PeerAddressOf(text).has_value()) << text;
}

TEST(CameraAdapterHardware, IsTheMakersIdentifier)
{
    // The rejected addresses each differ from this one in a single byte of the first three, the
    // part that identifies the maker.
    EXPECT_TRUE(IsCameraAdapterHardware({0x00, 0x5C, 0x2E, 0x12, 0x34, 0x56}));
    EXPECT_FALSE(IsCameraAdapterHardware({0x00, 0x5C, 0x2F, 0x12, 0x34, 0x56}));
    EXPECT_FALSE(IsCameraAdapterHardware({0x02, 0x5C, 0x2E, 0x12, 0x34, 0x56}));
}

}  // namespace
