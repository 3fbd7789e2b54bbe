// Region readings in the operator's units: temperatures from the camera's table, corrected for
// emissivity pixel by pixel, or signal counts.

#include "RegionReading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// 4 x 2 pixels in steps of 0.01 K: 20, 30, 40 and 60 °C on the top row, 240 K (cold: below
// range at e = 0.5 with 20 °C surroundings) and 25, 25, 25 °C below.
class KelvinFrame : public ::testing::Test {
protected:
    // Counts run row by row, so index 4 is pixel (0, 1). A count divided by 100 is kelvin: 29315
    // is 293.15 K, that is 20 °C, and 24000 is 240 K.
    std::vector<std::uint16_t> counts{29315, 30315, 31315, 33315, 24000, 29815, 29815, 29815};
    CountPlane Plane() const { return PackedPlane(counts.data(), 4, 2); }
    // Without a correction of its own, the box takes the one passed to ReadRegion.
    static MeasurementRegion Box(int x, int y, int w, int h) { return {BoxRegion{x, y, w, h}, "Bx1", std::nullopt}; }
};

TEST_F(KelvinFrame, BlackBodyReadsTheTableTemperatures)
{
    // The empty correction leaves the table temperatures as they are, so the expected values are
    // simply the counts divided by 100.
    const RegionReading reading = ReadRegion(Plane(), Box(0, 0, 4, 1), TemperatureScale::CentiKelvin, {});
    ASSERT_TRUE(reading.inFrame);
    EXPECT_EQ(reading.unit, ReadingUnit::Kelvin);
    EXPECT_EQ(reading.label, "Bx1");
    EXPECT_NEAR(*reading.minimum, 293.15, 1e-9);
    EXPECT_NEAR(*reading.maximum, 333.15, 1e-9);
    EXPECT_NEAR(*reading.average, (293.15 + 303.15 + 313.15 + 333.15) / 4, 1e-9);
    EXPECT_EQ(reading.hottest.x, 3);
    EXPECT_EQ(reading.coldest.x, 0);
}

TEST_F(KelvinFrame, AverageIsTheMeanOfCorrectedPixels)
{
    // The correction works on fourth powers of temperature, so it is not linear: the mean of
    // corrected pixels differs from the corrected mean. The expected value is therefore summed
    // pixel by pixel.
    const EmissivityCorrection correction{0.5, 273.15};
    const RegionReading reading = ReadRegion(Plane(), Box(0, 0, 4, 1), TemperatureScale::CentiKelvin, correction);
    double sum = 0;
    for (double kelvin : {293.15, 303.15, 313.15, 333.15})
        sum += *CorrectedKelvin(kelvin, correction);
    EXPECT_NEAR(*reading.average, sum / 4, 1e-9);
    // Correcting the mean reading instead would be off by more than the display shows.
    EXPECT_GT(std::abs(*reading.average - *CorrectedKelvin((293.15 + 303.15 + 313.15 + 333.15) / 4, correction)), 0.05);
    EXPECT_NEAR(*reading.minimum, *CorrectedKelvin(293.15, correction), 1e-9);
    EXPECT_NEAR(*reading.maximum, *CorrectedKelvin(333.15, correction), 1e-9);
}

TEST_F(KelvinFrame, PixelBelowRangeLeavesMinimumAndAverageWithoutANumber)
{
    // At e = 0.5 the object's fourth power is 2 * reading^4 - surroundings^4. For 240 K before
    // 293.15 K that is 6.64e9 - 7.39e9, which is negative, so pixel (0, 1) has no temperature. It
    // is the coldest pixel, which costs the minimum and the average their value but not the
    // maximum.
    const EmissivityCorrection correction{0.5, 293.15};
    const RegionReading box = ReadRegion(Plane(), Box(0, 1, 4, 1), TemperatureScale::CentiKelvin, correction);
    EXPECT_FALSE(box.minimum);
    EXPECT_FALSE(box.average);
    ASSERT_TRUE(box.maximum);
    EXPECT_NEAR(*box.maximum, 302.910, 0.001);  // 25 °C read at e = 0.5 before 20 °C surroundings
    EXPECT_EQ(ReadingText(box.minimum, box.unit, TemperatureScale::CentiKelvin, false), "below range");

    // The line covers the same four pixels as the box. The profile keeps an empty entry for the
    // cold one, so that an index still tells the position along the line.
    const MeasurementRegion line{LineRegion{0, 1, 3, 1}, "Li1", std::nullopt};
    const RegionReading profile = ReadRegion(Plane(), line, TemperatureScale::CentiKelvin, correction);
    ASSERT_EQ(profile.profile.size(), 4u);
    EXPECT_FALSE(profile.profile[0]);
    EXPECT_TRUE(profile.profile[1]);
    EXPECT_FALSE(profile.average);
}

TEST_F(KelvinFrame, RegionCorrectionOverridesTheGlobalOne)
{
    // The spot reads the single pixel (2, 0), 313.15 K, so any difference between the two readings
    // comes from the correction alone.
    MeasurementRegion spot{SpotRegion{2, 0, false}, "Sp1", EmissivityCorrection{0.5, 273.15}};
    const RegionReading own = ReadRegion(Plane(), spot, TemperatureScale::CentiKelvin, {0.9, 293.15});
    EXPECT_NEAR(*own.average, *CorrectedKelvin(313.15, {0.5, 273.15}), 1e-9);
    spot.correction.reset();
    const RegionReading global = ReadRegion(Plane(), spot, TemperatureScale::CentiKelvin, {0.9, 293.15});
    EXPECT_NEAR(*global.average, *CorrectedKelvin(313.15, {0.9, 293.15}), 1e-9);
    // With one pixel the three values are the same number, and exact comparison holds.
    EXPECT_EQ(global.minimum, global.average);
    EXPECT_EQ(global.maximum, global.average);
}

TEST_F(KelvinFrame, SignalReadsCountsAndIgnoresTheCorrection)
{
    const MeasurementRegion spot{SpotRegion{1, 0, true}, "Sp1", std::nullopt};
    const RegionReading reading = ReadRegion(Plane(), spot, TemperatureScale::Signal, {0.5, 273.15});
    EXPECT_EQ(reading.unit, ReadingUnit::Signal);
    // The 3x3 spot around (1, 0) loses the row above the frame and keeps columns 0 to 2 of both
    // rows: six pixels with a sum of 174575. The 24000 count takes part like the others, since no
    // correction is applied to signal.
    const double mean = (29315 + 30315 + 31315 + 24000 + 29815 + 29815) / 6.0;
    EXPECT_DOUBLE_EQ(*reading.average, mean);
    EXPECT_EQ(ReadingText(reading.average, reading.unit, TemperatureScale::Signal, false), "Signal 29095.8");
    // A whole count is shown without decimals, a fractional mean with one. Kelvin is converted for
    // display: 309.75 - 273.15 gives 36.60 °C.
    EXPECT_EQ(ReadingText(29315.0, ReadingUnit::Signal, TemperatureScale::Signal, false), "Signal 29315");
    EXPECT_EQ(ReadingText(309.75, ReadingUnit::Kelvin, TemperatureScale::CentiKelvin, false), "36.60 \u00B0C");
}

TEST_F(KelvinFrame, RegionOutsideTheFrameHasNoValues)
{
    // The frame ends at column 3 and row 1, so the spot lies one column past it and the line
    // starts one row below. Such a region still yields a reading, and inFrame has to be checked
    // before its values are used.
    for (const MeasurementRegion& region :
         {MeasurementRegion{SpotRegion{4, 0, false}, "Sp1", std::nullopt}, Box(5, 0, 2, 2),
          MeasurementRegion{LineRegion{0, 2, 3, 5}, "Li1", std::nullopt}}) {
        const RegionReading reading = ReadRegion(Plane(), region, TemperatureScale::CentiKelvin, {});
        EXPECT_FALSE(reading.inFrame) << reading.label;
        EXPECT_FALSE(reading.maximum) << reading.label;
    }
}

}  // namespace
