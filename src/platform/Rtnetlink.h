#pragma once

#include "SocketHandle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The kernel's routing socket (rtnetlink) as the adapter table and the link monitor need it:
// dumps of the links and IPv4 addresses of the program's network namespace, and their change
// events. The message decoders are plain functions over bytes, so tests feed them built messages.
//
// Threading: an RtnetlinkSocket belongs to one thread at a time; the decoders keep no state.

// What one link message (RTM_NEWLINK / RTM_DELLINK) tells.
struct LinkFacts {
    bool removed = false;  // RTM_DELLINK
    std::uint32_t index = 0;
    std::string name;      // IFLA_IFNAME
    std::uint32_t flags = 0;  // IFF_*
    bool hasHardwareAddress = false;
    std::array<std::uint8_t, 6> hardwareAddress{};
    std::string kind;      // IFLA_INFO_KIND ("veth", "bridge"...), empty for physical links
};

// What one IPv4 address message (RTM_NEWADDR / RTM_DELADDR) tells.
struct AddressFacts {
    bool removed = false;  // RTM_DELADDR
    std::uint32_t index = 0;
    std::string address;   // dotted
    std::uint8_t prefixLength = 32;  // the netmask's length in bits
    bool permanent = true; // valid lifetime forever (a fixed address); false for a leased one
};

// One rtnetlink message: its type and its bytes (header included).
struct RtnetlinkMessage {
    std::uint16_t type = 0;
    std::vector<std::byte> bytes;
};

// Splits a datagram of the routing socket into its messages; a truncated message ends the walk.
std::vector<RtnetlinkMessage> SplitRtnetlinkDatagram(const std::byte* data, std::size_t size);

// Decoders: none when the message is of another type or too short for its fixed part.
std::optional<LinkFacts> DecodeLinkMessage(const RtnetlinkMessage& message);
std::optional<AddressFacts> DecodeAddressMessage(const RtnetlinkMessage& message);

class RtnetlinkSocket {
public:
    // Subscribes to the given multicast groups (RTMGRP_*; 0 for a socket that only dumps).
    // Invalid when the socket cannot be opened.
    explicit RtnetlinkSocket(std::uint32_t groups = 0);

    bool IsValid() const { return socket_.IsValid(); }
    int fd() const { return socket_.Get(); }

    // The complete answer to a dump request of the given type (RTM_GETLINK, RTM_GETADDR) for an
    // address family. Empty on failure.
    std::vector<RtnetlinkMessage> Dump(std::uint16_t type, std::uint8_t family);
    // The messages of every datagram waiting now, without blocking. overflowed is set when the
    // kernel dropped events because the socket's buffer was full.
    std::vector<RtnetlinkMessage> ReceivePending(bool* overflowed = nullptr);

private:
    SocketHandle socket_;
    std::uint32_t sequence_ = 0;
};
