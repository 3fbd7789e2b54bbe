#pragma once

#include "CAdapter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The NetBIOS node-status exchange of the subnet scan (name service, UDP port 137): the query
// the scan sends, the reading of an answer and the destination of the query for one adapter.
// Pure functions over bytes and addresses; the sockets are in NodeStatusProber.

inline constexpr std::uint16_t kNetBiosNamePort = 137;
inline constexpr std::size_t kNodeStatusQuerySize = 50;
// Every datagram is received into a buffer of this size; a longer one is cut.
inline constexpr std::size_t kNodeStatusReceiveSize = 200;
// A probe keeps at most this many hits: a host that answers its one query again and again (a
// flood) costs the rest of the listening time, never memory beyond these.
inline constexpr std::size_t kMaxScanHitsPerAdapter = 1024;
inline constexpr std::uint16_t kNodeStatusTransactionId = 0xAA55;
inline constexpr std::uint16_t kNodeStatusAnswerFlags = 0x8410;
inline constexpr const char* kScanProbeName = "INFRARED";

using NodeStatusQuery = std::array<std::uint8_t, kNodeStatusQuerySize>;

// First-level encoding of RFC 1001: the first 16 characters of the name padded with blanks,
// each byte written as two letters 'A' + high nibble, 'A' + low nibble.
std::string EncodeNetBiosName(std::string_view name);

// The 50-byte node-status query for a name: id 0xAA55, flags 0x0010, one question of type
// 0x0021, class 1.
NodeStatusQuery BuildNodeStatusQuery(std::string_view probeName);

// Reads one received datagram. None when it is no node-status answer of the scan (other id,
// flags other than exactly 0x8410, counts other than 0/1/0/0, or a name table that does not fit
// in the received bytes). Otherwise the last unique name of the table as received (blanks
// included), empty when the table lists none. Never reads past `length`.
std::optional<std::string> ParseNodeStatusAnswer(const std::uint8_t* bytes, std::size_t length);

// The adapter's first IPv4 address text plus one: the probe's peer. None when the text is no
// address, or when the sum is 0 (the text was 255.255.255.255).
struct PeerAddress {
    std::uint32_t networkOrder = 0;
    std::string text;
};
std::optional<PeerAddress> PeerAddressOf(const std::string& firstAddressText);

// The address, host byte order, to which the adapter's query goes: the camera at peerAddress
// for a camera adapter, else a.b.c.255 when a is 192, else a.b.255.255.
std::uint32_t ProbeDestination(const CAdapter& adapter);

// The directed broadcast of the subnet of an address (host byte order): the address with every
// bit below the prefix set. None for a text that is no dotted address and for prefixes that give
// no broadcast: 0 (unknown) and 31 or more (point-to-point, host routes).
std::optional<std::uint32_t> SubnetBroadcastOf(const std::string& addressText, unsigned prefixLength);

// Every address, host byte order, to which the adapter's query goes. ProbeDestination alone
// reaches only /16 networks (and /24 ones in 192.x): a camera on 10.78.5.0/24 is not on the link
// of 10.78.255.255. So the query also goes to the adapter's own subnet broadcast when that is
// known and differs; a camera adapter still gets its one datagram to the camera.
std::vector<std::uint32_t> ProbeDestinations(const CAdapter& adapter);

// The maker's company identifier 00-5C-2E begins the hardware address.
bool IsCameraAdapterHardware(const std::array<std::uint8_t, 6>& hardwareAddress);
