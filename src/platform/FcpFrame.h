#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The Function Control Protocol of IEEE-1394 (IEC 61883-1) as AV/C uses it, as plain functions:
// a command frame is written (block write) to the target node's FCP command register; the
// target answers by writing its response frame to the FCP response register of the node that
// asked. A response may first be INTERIM (0x0F), followed later by the final one. Everything
// here is pure: the kernel's events arrive as bytes and are decoded here.
//
// Threading: no state; any thread may call these at any time.

inline constexpr std::uint64_t kFcpCommandRegister = 0xFFFFF0000B00ull;
inline constexpr std::uint64_t kFcpResponseRegister = 0xFFFFF0000D00ull;
inline constexpr std::size_t kFcpFrameMax = 512;  // the size of each FCP register

// AV/C response types (low nibble of byte 0; the high nibble, CTS, is 0 for AV/C).
inline constexpr std::uint8_t kAvcNotImplemented = 0x08;
inline constexpr std::uint8_t kAvcAccepted = 0x09;
inline constexpr std::uint8_t kAvcRejected = 0x0A;
inline constexpr std::uint8_t kAvcInterim = 0x0F;

// How long the camera has for its first response, and for its final one after an INTERIM.
// AV/C asks a target for a response within 100 ms; the first bound leaves room for a slow
// camera, the second for an action that takes its time, and both together stay below the
// 6.35 s the extension-unit path of the channel may take.
inline constexpr std::chrono::milliseconds kFcpFirstResponseWait{1000};
inline constexpr std::chrono::milliseconds kFcpFinalResponseWait{5000};

// The bytes written for a command of length bytes: padded with zeros to whole quadlets, as
// AV/C frames are, and cut at the register's size. 0 for an empty command.
std::size_t FcpWriteLength(std::uint32_t length);

// The bus as the device file sees it: the camera's node ID in one bus generation.
struct FcpBus {
    std::uint32_t card = 0;
    std::uint32_t nodeId = 0;
    std::uint32_t generation = 0;
};

// One event read from the device file, decoded as far as FCP needs it.
struct FirewireEvent {
    enum class Kind { Other, BusReset, Response, Request };
    Kind kind = Kind::Other;
    std::uint64_t closure = 0;
    FcpBus bus;                   // BusReset: the new bus; Request: sender, card and generation
    std::uint32_t rcode = 0;      // Response: the outcome of our write
    std::uint32_t tcode = 0;      // Request
    std::uint64_t offset = 0;     // Request
    std::uint32_t handle = 0;     // Request: to be answered
    std::vector<std::uint8_t> data;  // Request: the written bytes
};
// None when bytes is too short for the event its type announces.
std::optional<FirewireEvent> ParseFirewireEvent(std::span<const std::uint8_t> bytes);

// What an incoming request to our address range is to the command we sent.
enum class FcpMatch {
    NotOurs,  // another register, another node, another bus generation or another command's answer
    Interim,  // our camera's INTERIM response: the final one is still to come
    Final,    // our camera's final response
};
FcpMatch MatchFcpResponse(const FirewireEvent& request, const FcpBus& bus, std::span<const std::uint8_t> command);

// 0 for a write the camera took (RCODE_COMPLETE), else a negative errno for the response code.
int FcpRcodeStatus(std::uint32_t rcode);

// Writes the response frame into the block from offset 0, cut at the block's size; the rest of
// the block is cleared so that nothing of the request is read as part of the answer.
void PlaceFcpResponse(std::span<const std::uint8_t> response, std::span<std::uint8_t> block);
