#pragma once

#include "ResourceValue.h"

#include <chrono>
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
// Most bytes of one answer, frame header included.
inline constexpr std::size_t kMaxResourceAnswer = 65536;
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

// How far the bytes received so far are from a whole answer.
//   Incomplete:      more bytes are needed; an answer that stops here (the camera closes, the
//                    time bound passes) is incomplete and must not be decoded as a success.
//   Complete:        the answer is whole (garbage counts as complete: decoding then rejects it).
//   UntilEnd:        the answer's kind has no end marker (a text list without a usable frame
//                    header): it is whole when the camera closes or the time bound passes.
//   WholeAfterQuiet: a text list without frame header whose bytes so far end with a NUL: whole
//                    once nothing more arrives for kListQuietGap (cameras send an answer in one
//                    piece), or when the camera closes or the time bound passes.
//   WholeAtClose:    a text without frame header whose NUL has not come (yet): more may follow,
//                    but if the camera closes the connection the text ends at the last byte
//                    received. The time bound passing is no end: that answer is incomplete.
// The answer's own layout decides where it has one (error, accept, byte, integer, real, text up
// to its terminator, wide text up to its zero unit): a frame header that disagrees is filled
// loosely and is not trusted. For text lists the frame header's announced length marks the end
// when it is plausible (at least the 3 bytes of a list answer, within kMaxResourceAnswer). With a
// frame header, a text without its NUL stays Incomplete and a list without a plausible length
// UntilEnd: newer cameras end their texts.
enum class AnswerProgress { Incomplete, Complete, UntilEnd, WholeAfterQuiet, WholeAtClose };
AnswerProgress AnswerProgressOf(std::span<const std::uint8_t> received, int headerLength);

// How long a text list without frame header that ends with a NUL may pause before it counts as
// whole. Real cameras send an answer in one piece; this is room for the pieces the network cuts
// it into, not for a camera that pauses between items.
inline constexpr std::chrono::milliseconds kListQuietGap{50};

// Whether an answer at that progress is whole when the camera closes the connection.
bool IsWholeAtClose(AnswerProgress progress);
// Whether an answer at that progress is whole when the time bound passes.
bool IsWholeAtTimeLimit(AnswerProgress progress);
