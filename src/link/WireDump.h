#pragma once

#include <cstdint>
#include <span>
#include <string>

// One line of hex for the bytes of a resource request or answer, as the vexo.link.bytes category
// shows them. A login request's password bytes are shown as "**" each, so that no log carries it;
// its length byte and everything else stay visible.
// Pure function; any thread.
std::string WireDumpLine(std::span<const std::uint8_t> bytes, int headerLength);

// Writes "<direction> <n> bytes: <hex>" into vexo.link.bytes when that category is on.
void LogWireBytes(const char* direction, std::span<const std::uint8_t> bytes, int headerLength);
