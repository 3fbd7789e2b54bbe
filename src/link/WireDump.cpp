#include "WireDump.h"

#include "LinkLog.h"

#include <cstdio>

namespace {

constexpr std::uint8_t kLoginRequestCode = 0xD0;

// The half-open byte range of a login request's password, or an empty range.
std::pair<std::size_t, std::size_t> PasswordRange(std::span<const std::uint8_t> bytes, std::size_t start)
{
    if (bytes.size() <= start + 1 || bytes[start] != kLoginRequestCode)
        return {0, 0};
    const std::size_t userLength = bytes[start + 1];
    const std::size_t passwordLengthAt = start + 2 + userLength;
    if (passwordLengthAt >= bytes.size())
        return {0, 0};
    // Everything after the length byte is masked, also when the message announces fewer bytes
    // than follow: bytes of a malformed login are as secret as those of a good one.
    return {passwordLengthAt + 1, bytes.size()};
}

}  // namespace

std::string WireDumpLine(std::span<const std::uint8_t> bytes, int headerLength)
{
    const std::size_t start = headerLength > 0 ? static_cast<std::size_t>(headerLength) : 0;
    const auto [secretBegin, secretEnd] = PasswordRange(bytes, start);
    std::string line;
    line.reserve(bytes.size() * 3);
    char hex[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            line += ' ';
        if (i >= secretBegin && i < secretEnd) {
            line += "**";
            continue;
        }
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        line += hex;
    }
    return line;
}

void LogWireBytes(const char* direction, std::span<const std::uint8_t> bytes, int headerLength)
{
    if (!lcLinkBytes().isDebugEnabled())
        return;
    qCDebug(lcLinkBytes, "%s %zu bytes: %s", direction, bytes.size(), WireDumpLine(bytes, headerLength).c_str());
}
