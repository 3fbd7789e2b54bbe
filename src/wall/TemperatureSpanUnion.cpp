/*
 * Folds the tiles' temperature spans into one that covers them: 300 to 290 and 280 to 295 give 280
 * to 300.
 */
#include "TemperatureSpanUnion.h"

#include <algorithm>

std::optional<KelvinSpan> UnionSpan(const std::vector<std::optional<KelvinSpan>>& spans)
{
    std::optional<KelvinSpan> all;
    for (const std::optional<KelvinSpan>& span : spans) {
        if (!span)
            continue;
        const double low = std::min(span->low, span->high);
        const double high = std::max(span->low, span->high);
        // The first span starts the union; starting from a default span would pull the low end to
        // 0.
        if (!all)
            all = KelvinSpan{low, high};
        else
            all = KelvinSpan{std::min(all->low, low), std::max(all->high, high)};
    }
    return all;
}
