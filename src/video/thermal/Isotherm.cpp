#include "Isotherm.h"

#include <algorithm>

bool Isotherm::Contains(double value) const
{
    switch (band) {
    case IsothermBand::Above: return value >= lower;
    case IsothermBand::Below: return value <= upper;
    case IsothermBand::Between: return value >= std::min(lower, upper) && value <= std::max(lower, upper);
    }
    return false;
}

IsothermTable::IsothermTable(const Isotherm& isotherm, TemperatureScale scale, const EmissivityCorrection& correction)
{
    for (std::size_t count = 0; count < inBand.size(); ++count) {
        const ReadingValue value = ValueOfCount(static_cast<double>(count), scale, correction);
        inBand[count] = value && isotherm.Contains(*value);
    }
}

void PaintIsotherm(std::uint8_t* bgrx, int stride, const CountPlane& counts, const IsothermTable& table,
                   std::uint32_t colour)
{
    if (counts.IsEmpty() || !bgrx)
        return;
    for (int y = 0; y < counts.height; ++y) {
        const std::uint16_t* row = counts.Row(y);
        auto* out = reinterpret_cast<std::uint32_t*>(bgrx + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < counts.width; ++x)
            if (table.Contains(row[x]))
                out[x] = colour;
    }
}
