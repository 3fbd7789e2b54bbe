#pragma once

#include "CountPlane.h"
#include "RegionReading.h"

#include <array>
#include <cstdint>

// The isotherm: every pixel whose value lies in a band of temperatures (or of signal counts) is
// drawn in one highlight colour over the palette. The band is read exactly as the regions read
// pixels (scale, then the emissivity correction), so a box whose maximum reads inside the band
// has its hottest pixel highlighted. Pixels below range (no object temperature) lie in no band.
//
// The work per frame is one table look-up a pixel: which counts lie in the band is worked out
// once, over all 65536 counts, whenever the band, the scale or the correction changes.
//
// Threading: plain value types and functions; a table is read-only once built, so the
// streaming thread may read one the user-interface thread built and handed over.

enum class IsothermBand : std::int32_t {
    Above = 0,    // values at or above lower
    Below = 1,    // values at or below upper
    Between = 2,  // values from lower to upper, both included
};

// Bounds in the reading's unit: kelvin of the object, or signal counts.
struct Isotherm {
    IsothermBand band = IsothermBand::Above;
    double lower = 0;
    double upper = 0;

    bool Contains(double value) const;
};

// Which counts of a stream lie in an isotherm's band.
class IsothermTable {
public:
    IsothermTable() = default;  // no count in the band
    IsothermTable(const Isotherm& isotherm, TemperatureScale scale, const EmissivityCorrection& correction);
    bool Contains(std::uint16_t count) const { return (words_[count >> 6] >> (count & 63)) & 1u; }
    std::size_t CountsInBand() const;

private:
    // One bit a count, 8 KiB: stays in the first-level cache while a frame is painted.
    std::array<std::uint64_t, 65536 / 64> words_{};
};

// Paints colour (0xFFRRGGBB, BGRx in memory) over every pixel of bgrx whose count in counts
// lies in the band. bgrx has the size of counts; stride in bytes.
void PaintIsotherm(std::uint8_t* bgrx, int stride, const CountPlane& counts, const IsothermTable& table,
                   std::uint32_t colour);
