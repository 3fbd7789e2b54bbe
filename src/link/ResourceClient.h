#pragma once

#include "LinkResult.h"
#include "ResourceCodec.h"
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
// Bounds: connecting waits at most kResourceConnectTimeout. Sending the request and receiving the
// whole answer each have kResourceAnswerTimeout. The answer is read until it is whole by the rules
// of AnswerProgressOf, so an answer that arrives in several pieces is joined; at most
// kMaxResourceAnswer bytes are read. Without frame header a text list that ends with a NUL is
// whole after kListQuietGap without further bytes, and a text the camera ends by closing before
// its NUL keeps what arrived. An answer that stops before it is whole (the bound passes, the
// camera closes) is never decoded: it gives kLinkBadAnswer, except that a get which received
// nothing within the bound, or whose receive failed, gives kLinkSocketFailure.
//
// Every operation takes an optional `failure` that receives why it did not succeed (see
// LinkFailure); on success it is set to LinkFailure::None.
//
// Threading: no state; any thread may run these on its own connection.
inline constexpr std::uint16_t kResourcePort = 22136;
inline constexpr std::chrono::milliseconds kResourceConnectTimeout{2000};
inline constexpr std::chrono::milliseconds kResourceAnswerTimeout{3000};

// host: dotted IPv4 address, or a host name resolved to its first IPv4 address.
// Returns a connected blocking socket (the caller closes it with ResourceClose), or
// kLinkSocketFailure / kLinkResolveFailure.
int ResourceConnect(const std::string& host, LinkFailure* failure = nullptr);
void ResourceClose(int connection);

// headerLength is 0 or 8. The login uses the user "root" and the password of the link settings.
int ResourceLogin(int headerLength, int connection, LinkFailure* failure = nullptr);
// 0 with `value` set when the camera answered a value; else a camera code, kLinkSocketFailure or
// kLinkBadAnswer and `value` untouched. 0 with no value for an error answer with code 0.
int ResourceGet(int headerLength, int connection, std::string_view path, ResourceValuePtr& value,
                LinkFailure* failure = nullptr);
int ResourceSet(const ResourceValue& value, int headerLength, int connection, std::string_view path,
                LinkFailure* failure = nullptr);
