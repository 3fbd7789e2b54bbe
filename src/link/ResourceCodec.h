#pragma once

#include "ResourceValue.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

// Byte layout of the camera resource protocol: pure functions, no sockets.
//
// Requests optionally start with an 8-byte frame header (FE 00 00 00 and the big-endian length
// of the message behind it). Integers and reals travel big-endian, wide texts little-endian.
using ResourceBytes = std::vector<std::uint8_t>;

inline constexpr int kFrameHeaderLength = 8;
inline constexpr std::string_view kLoginUser = "root";

// The value as it travels inside a set request or value answer; none for types that cannot be sent.
std::optional<ResourceBytes> EncodeResourceValue(const ResourceValue& value);

ResourceBytes EncodeLoginRequest(int headerLength, std::string_view user, std::string_view password);
ResourceBytes EncodeGetRequest(int headerLength, std::string_view path);
// None when the value's type cannot be sent.
std::optional<ResourceBytes> EncodeSetRequest(int headerLength, const ResourceValue& value, std::string_view path);

// Decodes the value bytes of an answer of the given type (1 to 7). Types 5 and 6 become text
// with line feeds between the items. A text without terminator ends at the last byte.
// Null when the type is unknown or the bytes are fewer than the type needs.
ResourceValuePtr DecodeResourceValue(std::uint8_t type, std::span<const std::uint8_t> bytes);

// Answer to a get: 0 with `value` set when a value arrived; 0 with `value` untouched for an
// error answer with code 0; the camera's code for an error answer; kLinkBadAnswer otherwise.
int DecodeValueAnswer(std::span<const std::uint8_t> answer, int headerLength, ResourceValuePtr& value);

// Answer to a login (acceptCode 0xD1) or a set (0x12): 0 accepted, a camera code, or kLinkBadAnswer.
inline constexpr std::uint8_t kLoginAccepted = 0xD1;
inline constexpr std::uint8_t kSetAccepted = 0x12;
int DecodeAcceptAnswer(std::span<const std::uint8_t> answer, int headerLength, std::uint8_t acceptCode);

// Whether the bytes received so far hold a whole answer. With a frame header the header's length
// decides; without one the answer's own layout does (a text ends at its terminator, a list at a
// NUL as the last byte received). Garbage counts as complete: decoding then rejects it.
bool IsAnswerComplete(std::span<const std::uint8_t> received, int headerLength);
