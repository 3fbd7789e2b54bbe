/*
 * Finds where a request ends in a growing byte buffer and turns the finished bytes into a
 * ResourceRequest. A caller asks CompleteRequestLength first, reads more while it gives 0, then
 * hands the message without its frame header to DecodeResourceRequest. Decoding measures the
 * message again with the same MessageLength, so the offsets it takes from length bytes lie inside
 * the span. In the helpers, too, 0 means "not complete yet".
 */
#include "ResourceRequest.h"

#include "ResourceValue.h"

#include <algorithm>

namespace {

constexpr std::uint8_t kLogin = 0xD0;
constexpr std::uint8_t kGet = 0x01;
constexpr std::uint8_t kSet = 0x11;

// Index just past the NUL at or after `from`, 0 when there is none yet.
std::size_t PastNul(std::span<const std::uint8_t> bytes, std::size_t from)
{
    // The start may lie at or past the end of what has arrived; an iterator beyond end() would be
    // undefined.
    if (from >= bytes.size())
        return 0;
    const auto nul = std::find(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), 0);
    return nul == bytes.end() ? 0 : static_cast<std::size_t>(nul - bytes.begin()) + 1;
}

// Steps by whole two-byte units, so only an aligned zero pair counts: in 41 00 00 42 the two
// middle bytes belong to different units and do not end the text.
std::size_t PastWideTerminator(std::span<const std::uint8_t> bytes, std::size_t from)
{
    for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
        if (bytes[i] == 0 && bytes[i + 1] == 0)
            return i + 2;
    return 0;
}

// End of a value of `type` starting at `from`; 0 while incomplete.
std::size_t ValueEnd(std::span<const std::uint8_t> bytes, std::uint8_t type, std::size_t from)
{
    std::size_t fixed = 0;
    switch (type) {
    case kResourceTypeByte: fixed = 1; break;
    case kResourceTypeInt: fixed = 4; break;
    case kResourceTypeReal: fixed = 8; break;
    case kResourceTypeText:
    case kResourceTypeList:
    case kResourceTypeList2: return PastNul(bytes, from);
    case kResourceTypeWideText: return PastWideTerminator(bytes, from);
    // An unknown type has no known size, so its value counts as empty and the request still
    // completes; ResourceService::Answer judges the type.
    default: return from;
    }
    return bytes.size() >= from + fixed ? from + fixed : 0;
}

std::size_t MessageLength(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return 0;
    switch (bytes[0]) {
    case kLogin: {
        if (bytes.size() < 2)
            return 0;
        // The user name starts at index 2 and the password's length byte follows it. With a
        // three-byte name that byte is at 5, so at least 6 bytes must be there before it is read.
        const std::size_t passwordAt = 2u + bytes[1];
        if (bytes.size() <= passwordAt)
            return 0;
        const std::size_t end = passwordAt + 1 + bytes[passwordAt];
        return bytes.size() >= end ? end : 0;
    }
    case kGet:
        return PastNul(bytes, 1);
    case kSet: {
        const std::size_t pathEnd = bytes.size() >= 2 ? PastNul(bytes, 2) : 0;
        return pathEnd == 0 ? 0 : ValueEnd(bytes, bytes[1], pathEnd);
    }
    default:
        // An unknown first byte is a message of its own. Returning 0 here would leave an unframed
        // reader waiting forever on bytes that can never become a request.
        return 1;
    }
}

std::string TextOf(std::span<const std::uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

std::size_t CompleteRequestLength(std::span<const std::uint8_t> bytes, bool frameHeader)
{
    if (!frameHeader)
        return MessageLength(bytes);
    if (bytes.size() < 8)
        return 0;
    // Bytes 4 to 7 hold the message length, highest byte first: 00 00 01 02 is 258, so the whole
    // frame takes 266 bytes.
    const std::size_t length = (std::size_t{bytes[4]} << 24) | (std::size_t{bytes[5]} << 16)
        | (std::size_t{bytes[6]} << 8) | std::size_t{bytes[7]};
    return bytes.size() - 8 >= length ? 8 + length : 0;
}

ResourceRequest DecodeResourceRequest(std::span<const std::uint8_t> message)
{
    ResourceRequest request;
    const std::size_t length = MessageLength(message);
    if (length == 0 || message.empty())
        return request;
    // Cuts off whatever follows the first message, so the password and the value below can simply
    // run to the end.
    const auto whole = message.first(length);
    switch (whole[0]) {
    case kLogin: {
        const std::size_t passwordAt = 2u + whole[1];
        request.kind = ResourceRequest::Kind::Login;
        request.user = TextOf(whole.subspan(2, whole[1]));
        request.password = TextOf(whole.subspan(passwordAt + 1));
        break;
    }
    case kGet:
        request.kind = ResourceRequest::Kind::Get;
        // Leaves out the leading code and the closing NUL: a three-byte message carries a one-byte
        // path.
        request.path = TextOf(whole.subspan(1, length - 2));
        break;
    case kSet: {
        const std::size_t pathEnd = PastNul(whole, 2);
        request.kind = ResourceRequest::Kind::Set;
        request.type = whole[1];
        // The 3 stands for code, type and NUL. For a path of two characters pathEnd is 5, which
        // gives back the length 2.
        request.path = TextOf(whole.subspan(2, pathEnd - 3));
        request.value.assign(whole.begin() + static_cast<std::ptrdiff_t>(pathEnd), whole.end());
        break;
    }
    default:
        break;
    }
    return request;
}
