/*
 * Builds the 50-byte node-status query, works out from an adapter's addresses where to send it,
 * and reads a name out of an answer. Address arithmetic is done in host byte order, while CAdapter
 * holds network order, so values are converted on the way in and out. Reading an answer checks
 * each step against the received length, because the entry count is only the sender's claim.
 */
#include "NetBiosNodeStatus.h"

#include "DeviceKinds.h"

#include <arpa/inet.h>

namespace {

// Before the count come a 12-byte header, a 34-byte name (length byte, 32 letters, closing zero)
// and 10 bytes of type, class, time to live and data length: 12 + 34 + 10 = 56.
constexpr std::size_t kNameTableCountOffset = 56;
constexpr std::uint16_t kGroupNameBit = 0x8000;

std::uint16_t ReadBigEndian16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

void WriteBigEndian16(std::uint8_t* bytes, std::uint16_t value)
{
    bytes[0] = static_cast<std::uint8_t>(value >> 8);
    bytes[1] = static_cast<std::uint8_t>(value & 0xFF);
}

bool HasAnswerHeader(const std::uint8_t* bytes, std::size_t length)
{
    if (length < 12)
        return false;
    return ReadBigEndian16(bytes) == kNodeStatusTransactionId && ReadBigEndian16(bytes + 2) == kNodeStatusAnswerFlags
        && ReadBigEndian16(bytes + 4) == 0 && ReadBigEndian16(bytes + 6) == 1 && ReadBigEndian16(bytes + 8) == 0
        && ReadBigEndian16(bytes + 10) == 0;
}

}  // namespace

std::string EncodeNetBiosName(std::string_view name)
{
    std::string padded(name.substr(0, 16));
    padded.resize(16, ' ');
    std::string encoded;
    for (unsigned char byte : padded) {
        // 'I' is 0x49 and becomes "EJ"; a padding blank, 0x20, becomes "CA".
        encoded += static_cast<char>('A' + (byte >> 4));
        encoded += static_cast<char>('A' + (byte & 0x0F));
    }
    return encoded;
}

NodeStatusQuery BuildNodeStatusQuery(std::string_view probeName)
{
    NodeStatusQuery query{};
    WriteBigEndian16(&query[0], kNodeStatusTransactionId);
    WriteBigEndian16(&query[2], 0x0010);
    WriteBigEndian16(&query[4], 1);
    // Sixteen padded bytes give 32 letters whatever the name's length, so they exactly fill bytes
    // 13 to 44.
    query[12] = 32;
    const std::string encoded = EncodeNetBiosName(probeName);
    std::copy(encoded.begin(), encoded.end(), query.begin() + 13);
    query[45] = 0;
    WriteBigEndian16(&query[46], 0x0021);
    WriteBigEndian16(&query[48], 0x0001);
    return query;
}

std::optional<std::string> ParseNodeStatusAnswer(const std::uint8_t* bytes, std::size_t length)
{
    if (length > kNodeStatusReceiveSize)
        length = kNodeStatusReceiveSize;
    if (!HasAnswerHeader(bytes, length) || length <= kNameTableCountOffset)
        return std::nullopt;
    const unsigned count = bytes[kNameTableCountOffset];
    std::size_t at = kNameTableCountOffset + 1;
    std::string lastUnique;
    for (unsigned entry = 0; entry < count; ++entry) {
        // The name text runs to the first zero byte; the flags word follows that byte.
        std::size_t end = at;
        while (end < length && bytes[end] != 0)
            ++end;
        // The closing zero and two flag bytes must still fit: of 200 bytes, a text ending at 197
        // passes, while 198 rejects the whole answer, names already found included.
        if (end + 3 > length)
            return std::nullopt;
        const std::uint16_t flags = ReadBigEndian16(bytes + end + 1);
        if ((flags & kGroupNameBit) == 0)
            lastUnique.assign(reinterpret_cast<const char*>(bytes + at), end - at);
        at = end + 3;
    }
    return lastUnique;
}

std::optional<PeerAddress> PeerAddressOf(const std::string& firstAddressText)
{
    // inet_addr gives INADDR_NONE (all ones) for a text that is no address, so adding one
    // gives 0 both for that and for 255.255.255.255.
    const std::uint32_t parsed = ntohl(inet_addr(firstAddressText.c_str()));
    const std::uint32_t peer = parsed + 1;
    if (peer == 0)
        return std::nullopt;
    return PeerAddress{htonl(peer), DottedAddress(peer)};
}

std::uint32_t ProbeDestination(const CAdapter& adapter)
{
    const std::uint32_t peer = ntohl(adapter.peerAddressValue);
    if (adapter.isCameraAdapter)
        return peer;
    const std::uint32_t a = peer >> 24;
    if (a == 192)
        return (peer & 0xFFFFFF00u) | 0xFFu;
    return (peer & 0xFFFF0000u) | 0xFFFFu;
}

std::optional<std::uint32_t> SubnetBroadcastOf(const std::string& addressText, unsigned prefixLength)
{
    in_addr parsed{};
    if (prefixLength == 0 || prefixLength > 30 || inet_pton(AF_INET, addressText.c_str(), &parsed) != 1)
        return std::nullopt;
    // The prefix is 1 to 30 here, which keeps the shift defined; /24 leaves 0xFF.
    const std::uint32_t hostBits = 0xFFFFFFFFu >> prefixLength;
    return ntohl(parsed.s_addr) | hostBits;
}

std::vector<std::uint32_t> ProbeDestinations(const CAdapter& adapter)
{
    std::vector<std::uint32_t> destinations{ProbeDestination(adapter)};
    const std::uint32_t subnetBroadcast = ntohl(adapter.subnetBroadcastValue);
    if (!adapter.isCameraAdapter && adapter.subnetBroadcastValue != 0 && subnetBroadcast != destinations.front())
        destinations.push_back(subnetBroadcast);
    return destinations;
}

bool IsCameraAdapterHardware(const std::array<std::uint8_t, 6>& hardwareAddress)
{
    return hardwareAddress[0] == 0x00 && hardwareAddress[1] == 0x5C && hardwareAddress[2] == 0x2E;
}
