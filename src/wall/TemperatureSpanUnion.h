#pragma once

#include <optional>
#include <vector>

// One temperature span for all the tiles of the camera wall: the same temperature gets the same
// colour in every tile. Spans in kelvin.
struct KelvinSpan {
    double low = 0;
    double high = 0;
    bool operator==(const KelvinSpan&) const = default;
};

// The union of the tiles' spans (a tile without temperatures gives none and takes no part);
// none when no tile has one. A span given upside down counts as its two ends.
std::optional<KelvinSpan> UnionSpan(const std::vector<std::optional<KelvinSpan>>& spans);
