#pragma once

#include <optional>
#include <string>
#include <vector>

// The positional arguments of get/set and the --header switch.
struct CtlResourceArguments {
    std::vector<std::string> positional;
    int headerLength = 0;
};

// None (after printing why) when an unknown option is given or the count is not `count`.
std::optional<CtlResourceArguments> ParseResourceArguments(const std::vector<std::string>& arguments,
                                                           std::size_t count, const char* usage);
