/*
 * Works out for each 16-bit count whether its value lies in the isotherm's band, keeps the answers
 * as bits, and paints a highlight over the pixels whose bit is set. The table converts counts
 * through ValueOfCount when it is built, so painting does no temperature arithmetic.
 */
#include "Isotherm.h"

#include <algorithm>
#include <bit>

bool Isotherm::Contains(double value) const
{
    switch (band) {
    case IsothermBand::Above: return value >= lower;
    case IsothermBand::Below: return value <= upper;
    // The bounds may come in either order: 310 to 300 matches the same values as 300 to 310.
    case IsothermBand::Between: return value >= std::min(lower, upper) && value <= std::max(lower, upper);
    }
    return false;
}

IsothermTable::IsothermTable(const Isotherm& isotherm, TemperatureScale scale, const EmissivityCorrection& correction)
{
    for (std::uint32_t count = 0; count < 65536; ++count) {
        const ReadingValue value = ValueOfCount(static_cast<double>(count), scale, correction);
        // The count's upper ten bits pick the word, the lower six the bit: count 200 sets bit 8 of
        // word 3.
        if (value && isotherm.Contains(*value))
            words_[count >> 6] |= std::uint64_t{1} << (count & 63);
    }
}

std::size_t IsothermTable::CountsInBand() const
{
    std::size_t inBand = 0;
    for (std::uint64_t word : words_)
        inBand += static_cast<std::size_t>(std::popcount(word));
    return inBand;
}

void PaintIsotherm(std::uint8_t* bgrx, int stride, const CountPlane& counts, const IsothermTable& table,
                   std::uint32_t colour)
{
    if (counts.IsEmpty() || !bgrx)
        return;
    for (int y = 0; y < counts.height; ++y) {
        const std::uint16_t* row = counts.Row(y);
        auto* out = reinterpret_cast<std::uint32_t*>(bgrx + static_cast<std::ptrdiff_t>(y) * stride);
        // Without a branch: in a noisy scene whether a pixel lies in the band is a coin toss
        // the processor cannot predict.
        for (int x = 0; x < counts.width; ++x) {
            // Unsigned wraparound turns true into 0xFFFFFFFF and false into 0, so the next line
            // takes either colour or the old pixel whole.
            const std::uint32_t inBand = 0u - static_cast<std::uint32_t>(table.Contains(row[x]));
            out[x] = (out[x] & ~inBand) | (colour & inBand);
        }
    }
}
