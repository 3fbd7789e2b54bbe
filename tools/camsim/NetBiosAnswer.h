#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The simulated camera's side of the NetBIOS name service: the node-status answer a camera
// gives to a query for "INFRARED". Pure function over bytes.

// The answer to one received datagram, or empty when it is no node-status query for "INFRARED"
// or for the wildcard name "*" (as nbtscan sends). The answer echoes the transaction id, carries flags 0x8410 (response,
// authoritative, broadcast) and one answer record whose name table lists `netbiosName` as a
// unique name (15 characters padded with blanks, suffix 0) and the group "VEXO".
std::vector<std::uint8_t> BuildNodeStatusAnswer(const std::uint8_t* query, std::size_t length,
                                                const std::string& netbiosName);
