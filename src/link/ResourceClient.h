#pragma once

#include "ResourceValue.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Client side of the camera resource service (TCP port 22136): one connection per call of
// ResourceConnect, one request and one answer per exchange. No state is kept between calls,
// so any thread may use these on its own connection.
//
// Bounds: connecting waits at most kResourceConnectTimeout. The answer to an exchange must be
// complete within kResourceAnswerTimeout of sending the request; the answer is read until it is
// whole (the length the frame header announces, or without a header the end of the answer's own
// layout), so an answer that arrives in several pieces is joined. At most kMaxResourceAnswer
// bytes are read. A get whose wait expires before any byte arrived gives kLinkSocketFailure,
// a login or set in that case gives kLinkBadAnswer.
inline constexpr std::uint16_t kResourcePort = 22136;
inline constexpr std::chrono::milliseconds kResourceConnectTimeout{2000};
inline constexpr std::chrono::milliseconds kResourceAnswerTimeout{3000};
inline constexpr std::size_t kMaxResourceAnswer = 65536;

// host: dotted IPv4 address, or a host name resolved to its first IPv4 address.
// Returns a connected blocking socket (the caller closes it with ResourceClose), or
// kLinkSocketFailure / kLinkResolveFailure.
int ResourceConnect(const std::string& host);
void ResourceClose(int connection);

// headerLength is 0 or 8. The login uses the user "root" and the password of the link settings.
int ResourceLogin(int headerLength, int connection);
// 0 with `value` set when the camera answered a value; else a camera code, kLinkSocketFailure or
// kLinkBadAnswer and `value` untouched. 0 with no value for an error answer with code 0.
int ResourceGet(int headerLength, int connection, std::string_view path, ResourceValuePtr& value);
int ResourceSet(const ResourceValue& value, int headerLength, int connection, std::string_view path);
