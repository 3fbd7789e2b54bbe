/*
 * Decodes the raw events of the kernel's FireWire device file and judges whether an incoming write
 * answers an AV/C command. The functions follow one exchange: FcpWriteLength sizes the command,
 * ParseFirewireEvent decodes what comes back, FcpRcodeStatus turns a write's outcome into an
 * errno, MatchFcpResponse tests an incoming request and PlaceFcpResponse copies the accepted frame
 * out. Nothing is remembered between calls, so the bus and the command must be handed in again for
 * each match.
 */
#include "FcpFrame.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/firewire-cdev.h>
#include <linux/firewire-constants.h>

namespace {

// Copies the fixed part out instead of casting the pointer, since a byte buffer need not be
// aligned for the 64-bit fields. When the bytes are too few, the event stays untouched.
template <typename Event>
bool Read(std::span<const std::uint8_t> bytes, Event& event)
{
    if (bytes.size() < sizeof(Event))
        return false;
    std::memcpy(&event, bytes.data(), sizeof(Event));
    return true;
}

// The payload behind an event's fixed part: as long as announced, never past what was read.
std::vector<std::uint8_t> Payload(std::span<const std::uint8_t> bytes, std::size_t header, std::uint32_t length)
{
    // Cannot wrap below zero: the callers have already read a struct of header bytes from the same
    // span.
    const std::size_t available = bytes.size() - header;
    const std::size_t count = std::min<std::size_t>(length, available);
    return {bytes.begin() + header, bytes.begin() + header + count};
}

// An IEEE-1394 node ID has 16 bits, bus number and node number together, so wider fields are
// compared on these bits alone.
constexpr std::uint32_t kNodeIdMask = 0xffff;

}  // namespace

std::size_t FcpWriteLength(std::uint32_t length)
{
    // Widened before the addition so that a length near the 32-bit limit does not wrap to a small
    // one. A length of 5 gives 8, 8 stays 8, and 600 is cut to 512.
    const std::size_t padded = (static_cast<std::size_t>(length) + 3) / 4 * 4;
    return std::min(padded, kFcpFrameMax);
}

std::optional<FirewireEvent> ParseFirewireEvent(std::span<const std::uint8_t> bytes)
{
    fw_cdev_event_common common{};
    if (!Read(bytes, common))
        return std::nullopt;
    FirewireEvent event;
    event.closure = common.closure;
    switch (common.type) {
    case FW_CDEV_EVENT_BUS_RESET: {
        fw_cdev_event_bus_reset reset{};
        if (!Read(bytes, reset))
            return std::nullopt;
        event.kind = FirewireEvent::Kind::BusReset;
        // The bus reset event names no card, so 0 stands here; a card number has to come from
        // elsewhere.
        event.bus = {0, reset.node_id, reset.generation};
        return event;
    }
    case FW_CDEV_EVENT_RESPONSE: {
        fw_cdev_event_response response{};
        if (!Read(bytes, response))
            return std::nullopt;
        event.kind = FirewireEvent::Kind::Response;
        event.rcode = response.rcode;
        return event;
    }
    case FW_CDEV_EVENT_REQUEST2: {
        fw_cdev_event_request2 request{};
        if (!Read(bytes, request))
            return std::nullopt;
        event.kind = FirewireEvent::Kind::Request;
        event.bus = {request.card, request.source_node_id, request.generation};
        event.tcode = request.tcode;
        event.offset = request.offset;
        event.handle = request.handle;
        event.data = Payload(bytes, sizeof request, request.length);
        return event;
    }
    case FW_CDEV_EVENT_REQUEST: {
        // Old kernels name no sender: answered, never taken for our camera's response.
        fw_cdev_event_request request{};
        if (!Read(bytes, request))
            return std::nullopt;
        event.kind = FirewireEvent::Kind::Request;
        event.bus = {~0u, ~0u, ~0u};
        event.tcode = request.tcode;
        event.offset = request.offset;
        event.handle = request.handle;
        event.data = Payload(bytes, sizeof request, request.length);
        return event;
    }
    // An unknown type is not an error: it comes back as Other with its closure, distinct from the
    // empty result for truncated bytes.
    default: return event;
    }
}

FcpMatch MatchFcpResponse(const FirewireEvent& request, const FcpBus& bus, std::span<const std::uint8_t> command)
{
    // A frame of four bytes may arrive as a quadlet write instead of a block write, so both
    // transaction codes count.
    if (request.kind != FirewireEvent::Kind::Request || request.offset != kFcpResponseRegister ||
        (request.tcode != TCODE_WRITE_BLOCK_REQUEST && request.tcode != TCODE_WRITE_QUADLET_REQUEST))
        return FcpMatch::NotOurs;
    // Node IDs can change at a bus reset, so the same ID from another generation may belong to a
    // different device.
    if (request.bus.card != bus.card || request.bus.generation != bus.generation ||
        (request.bus.nodeId & kNodeIdMask) != (bus.nodeId & kNodeIdMask))
        return FcpMatch::NotOurs;
    const std::vector<std::uint8_t>& frame = request.data;
    if (frame.size() < 3 || command.size() < 3)
        return FcpMatch::NotOurs;
    // AV/C (CTS 0), a response type, and the subunit and opcode of our command echoed.
    if ((frame[0] & 0xF0) != 0 || (frame[0] & 0x0F) < kAvcNotImplemented || frame[1] != command[1] ||
        frame[2] != command[2])
        return FcpMatch::NotOurs;
    // A vendor-dependent command's answer also echoes the company identifier.
    if (command[2] == 0x00 && command.size() >= 6 &&
        (frame.size() < 6 || !std::equal(command.begin() + 3, command.begin() + 6, frame.begin() + 3)))
        return FcpMatch::NotOurs;
    // The check above leaves the types 0x08 to 0x0F here: 0x09 (accepted) is final and so is 0x0A
    // (rejected), while 0x0F asks for further waiting.
    return (frame[0] & 0x0F) == kAvcInterim ? FcpMatch::Interim : FcpMatch::Final;
}

int FcpRcodeStatus(std::uint32_t rcode)
{
    switch (rcode) {
    case RCODE_COMPLETE: return 0;
    case RCODE_BUSY: return -EBUSY;
    case RCODE_GENERATION: return -EAGAIN;  // a bus reset came between: the node may have moved
    case RCODE_CANCELLED: return -ECANCELED;
    case RCODE_NO_ACK: return -ENODEV;  // nobody at that node any more
    case RCODE_ADDRESS_ERROR:
    case RCODE_TYPE_ERROR: return -ENOTTY;  // the node has no FCP command register
    default: return -EIO;
    }
}

void PlaceFcpResponse(std::span<const std::uint8_t> response, std::span<std::uint8_t> block)
{
    const std::size_t count = std::min(response.size(), block.size());
    std::copy_n(response.begin(), count, block.begin());
    std::fill(block.begin() + count, block.end(), 0);
}
