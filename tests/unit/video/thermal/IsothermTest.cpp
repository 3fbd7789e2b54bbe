// The isotherm's table of counts in the band, and its colour painted over a frame.

#include "Isotherm.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(IsothermTable, HoldsTheCountsWhoseValueLiesInTheBand)
{
    // Counts in steps of 0.1 K: 3000 is 300.0 K.
    const struct {
        const char* name;
        Isotherm isotherm;
        TemperatureScale scale;
        EmissivityCorrection correction;
        std::vector<std::pair<std::uint16_t, bool>> counts;
    } cases[] = {
        {"above, bound included", {IsothermBand::Above, 300.0, 0}, TemperatureScale::DeciKelvin, {},
         {{2999, false}, {3000, true}, {65535, true}, {0, false}}},
        {"below, bound included", {IsothermBand::Below, 0, 300.0}, TemperatureScale::DeciKelvin, {},
         {{2999, true}, {3000, true}, {3001, false}, {0, true}}},
        {"between", {IsothermBand::Between, 300.0, 310.0}, TemperatureScale::DeciKelvin, {},
         {{2999, false}, {3000, true}, {3050, true}, {3100, true}, {3101, false}}},
        {"between, bounds given the other way round", {IsothermBand::Between, 310.0, 300.0},
         TemperatureScale::DeciKelvin, {}, {{2999, false}, {3000, true}, {3100, true}, {3101, false}}},
        {"hundredths", {IsothermBand::Above, 300.0, 0}, TemperatureScale::CentiKelvin, {},
         {{29999, false}, {30000, true}}},
        // At e = 0.5 with 0 °C surroundings a reading of 300 K is an object at 321.12 K: the band
        // is on object temperatures, as the regions read them.
        {"corrected", {IsothermBand::Above, 321.0, 0}, TemperatureScale::DeciKelvin, {0.5, 273.15},
         {{3000, true}, {2999, false}}},
        // Below range has no temperature: in no band, not even "below".
        {"below range is in no band", {IsothermBand::Below, 0, 400.0}, TemperatureScale::DeciKelvin, {0.5, 293.15},
         {{2400, false}, {2500, true}}},
        {"signal counts", {IsothermBand::Between, 1000, 1002}, TemperatureScale::Signal, {0.5, 273.15},
         {{999, false}, {1000, true}, {1002, true}, {1003, false}}},
    };
    for (const auto& c : cases) {
        const IsothermTable table(c.isotherm, c.scale, c.correction);
        for (const auto& [count, inBand] : c.counts)
            EXPECT_EQ(table.Contains(count), inBand) << c.name << ": count " << count;
    }
    EXPECT_EQ(IsothermTable().CountsInBand(), 0u);
    EXPECT_EQ(IsothermTable({IsothermBand::Between, 1000, 1002}, TemperatureScale::Signal, {}).CountsInBand(), 3u);
}

TEST(IsothermPaint, ColoursOnlyThePixelsInTheBandAndRespectsBothStrides)
{
    // 3 x 2 counts with one padding count per row; BGRx rows with one padding pixel.
    const std::vector<std::uint16_t> counts{10, 20, 30, 0, 40, 50, 60, 0};
    const CountPlane plane{counts.data(), 3, 2, 4 * 2};
    std::vector<std::uint32_t> picture(4 * 2, 0xFF000000u);
    const IsothermTable table({IsothermBand::Between, 20, 40}, TemperatureScale::Signal, {});
    PaintIsotherm(reinterpret_cast<std::uint8_t*>(picture.data()), 4 * 4, plane, table, 0xFFFF00FFu);
    const std::vector<std::uint32_t> expected{0xFF000000u, 0xFFFF00FFu, 0xFFFF00FFu, 0xFF000000u,
                                              0xFFFF00FFu, 0xFF000000u, 0xFF000000u, 0xFF000000u};
    EXPECT_EQ(picture, expected);
}

}  // namespace
