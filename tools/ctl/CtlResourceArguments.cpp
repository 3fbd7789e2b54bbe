/*
 * Sorts the arguments in one pass into the header switch and the positionals, kept in the order
 * given, and hands them on when exactly the expected number remains.
 */
#include "CtlResourceArguments.h"

#include <cstdio>

std::optional<CtlResourceArguments> ParseResourceArguments(const std::vector<std::string>& arguments,
                                                           std::size_t count, const char* usage)
{
    CtlResourceArguments parsed;
    for (const auto& argument : arguments) {
        if (argument == "--header") {
            parsed.headerLength = 8;
        } else if (argument.size() > 2 && argument.starts_with("--")) {
            std::fprintf(stderr, "vexo-ctl: unknown option %s\nusage: vexo-ctl %s\n", argument.c_str(), usage);
            return std::nullopt;
        } else {
            // Single-dash words and a lone "--" land here, so a negative value such as -5 passes.
            parsed.positional.push_back(argument);
        }
    }
    if (parsed.positional.size() != count) {
        std::fprintf(stderr, "usage: vexo-ctl %s\n", usage);
        return std::nullopt;
    }
    return parsed;
}
