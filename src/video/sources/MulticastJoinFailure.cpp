/*
 * Searches an error detail for known wordings of a failed multicast join and, on a match, returns
 * a text naming the group.
 */
#include "MulticastJoinFailure.h"

#include <array>
#include <string_view>

namespace {

// The detail's wordings of a failed join, by GStreamer's UDP source and GLib's sockets.
constexpr std::array<std::string_view, 2> kJoinFailures = {"could not add membership", "joining multicast group"};

bool ContainsNoCase(std::string_view text, std::string_view part)
{
    // Folds ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Adding on the left avoids an unsigned wrap when part is longer than text; the loop then does
    // not run.
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < part.size() && lower(text[at + i]) == lower(part[i]))
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

}  // namespace

std::string MulticastJoinFailureText(const std::string& debug, const std::string& group)
{
    if (group.empty())
        return {};
    for (const std::string_view failure : kJoinFailures) {
        if (ContainsNoCase(debug, failure))
            return "could not join the multicast group " + group;
    }
    return {};
}
