#pragma once

#include "EmissivityCorrection.h"
#include "RegionStatistics.h"

#include <optional>
#include <string>
#include <variant>

// One measurement an operator placed on the thermal picture: its shape, its label ("Sp1",
// "Bx2", "Li1"; see RegionLabels.h) and, where the surface differs from the rest of the scene,
// an emissivity and reflected temperature of its own (else the global ones apply).
//
// Threading: a plain value.
enum class RegionKind { Spot, Box, Line };

using RegionShape = std::variant<SpotRegion, BoxRegion, LineRegion>;

struct MeasurementRegion {
    RegionShape shape;
    std::string label;
    std::optional<EmissivityCorrection> correction;

    RegionKind Kind() const { return static_cast<RegionKind>(shape.index()); }
};
