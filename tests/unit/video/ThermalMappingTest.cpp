// The thermal view's pure logic: the gain against synthetic frames, the palettes, the hottest and
// coldest search, counts to temperatures and the pixel under the pointer.

#include "ThermalMapping.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The expected values below follow from these sizes: a frame holds 76800 pixels, the width splits
// into two equal halves, and the 4:3 shape sets the bars in the pointer cases.
constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::vector<std::uint16_t> Flat(std::uint16_t count)
{
    return std::vector<std::uint16_t>(kWidth * kHeight, count);
}

// Columns 0 to 159 take the left count and 160 to 319 the right, so each level holds exactly 38400
// pixels. The equalised table's expected colours depend on that even split.
std::vector<std::uint16_t> TwoLevel(std::uint16_t left, std::uint16_t right)
{
    std::vector<std::uint16_t> frame(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame[static_cast<std::size_t>(y * kWidth + x)] = x < kWidth / 2 ? left : right;
    return frame;
}

// There are more pixels than counts, so every count from 0 to 65535 occurs once or twice and
// percentiles can be read straight off the scale: 1% lies near 655 and 99% near 64880.
std::vector<std::uint16_t> FullRange()
{
    std::vector<std::uint16_t> frame(kWidth * kHeight);
    // The last product, 76799 * 65535, is about 5.03 billion and does not fit in 32 bits, so the
    // index has to be a 64-bit size_t.
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint16_t>(i * 65535 / (frame.size() - 1));
    return frame;
}

// The frame is taken by value, so the caller's copy stays as it was and calls can be nested. The
// count may as well be a cold one; x and y must lie inside the frame, as nothing checks them.
std::vector<std::uint16_t> WithHotPixel(std::vector<std::uint16_t> frame, int x, int y, std::uint16_t count)
{
    frame[static_cast<std::size_t>(y * kWidth + x)] = count;
    return frame;
}

// The last argument of FillHistogram is the stride in bytes: 320 pixels of two bytes give 640.
GainRange RangeOf(const std::vector<std::uint16_t>& frame)
{
    CountHistogram histogram;
    FillHistogram(histogram, frame.data(), kWidth, kHeight, kWidth * 2);
    return PercentileRange(histogram);
}

TEST(ThermalGain, PercentileRangeOfSyntheticFrames)
{
    struct Case {
        const char* what;
        std::vector<std::uint16_t> frame;
        double low, high, tolerance;
    };
    // One odd pixel is 1 in 76800, far below the 768 pixels that make up 1%, so it moves neither
    // end. A flat frame still gets a range one count wide, which keeps the two ends apart.
    const Case cases[] = {
        {"flat: one count wide", Flat(30000), 30000, 30001, 0},
        {"two levels: the two levels", TwoLevel(29000, 31000), 29000, 31000, 0},
        {"full range: 1% and 99%", FullRange(), 655, 64880, 2},
        {"a single hot pixel is ignored", WithHotPixel(Flat(29315), 10, 10, 65000), 29315, 29316, 0},
        {"a single cold pixel is ignored", WithHotPixel(TwoLevel(29000, 31000), 3, 3, 0), 29000, 31000, 0},
    };
    for (const Case& c : cases) {
        const GainRange range = RangeOf(c.frame);
        EXPECT_NEAR(range.low, c.low, c.tolerance) << c.what;
        EXPECT_NEAR(range.high, c.high, c.tolerance) << c.what;
    }
}

TEST(ThermalGain, SmoothingFollowsWithoutJumping)
{
    // With no earlier range there is nothing to smooth from, so the new range is taken whole.
    const GainRange first = SmoothRange(std::nullopt, {1000, 2000});
    EXPECT_EQ(first.low, 1000);
    EXPECT_EQ(first.high, 2000);
    GainRange shown = first;
    // A weight of 0.25 moves each end a quarter of the way: 1000 + 0.25 * 2000 = 1500, and 2000 +
    // 0.25 * 2000 = 2500.
    shown = SmoothRange(shown, {3000, 4000}, 0.25);
    EXPECT_DOUBLE_EQ(shown.low, 1500);
    EXPECT_DOUBLE_EQ(shown.high, 2500);
    // Each step leaves three quarters of the gap, so after 100 steps the remaining 1500 counts
    // have shrunk far below the tolerance.
    for (int frame = 0; frame < 100; ++frame)
        shown = SmoothRange(shown, {3000, 4000}, 0.25);
    EXPECT_NEAR(shown.low, 3000, 0.01);
    EXPECT_NEAR(shown.high, 4000, 0.01);
    // Never narrower than one count, whatever arrives.
    const GainRange flat = SmoothRange(GainRange{100, 100.2}, {100, 100}, 0.5);
    EXPECT_GE(flat.high - flat.low, 1.0);
}

TEST(ThermalGain, CountTableMapsTheRangeOverThePalette)
{
    const auto grey = PaletteColours(ThermalPalette::WhiteHot);
    CountHistogram histogram;
    const auto frame = TwoLevel(1000, 3000);
    FillHistogram(histogram, frame.data(), kWidth, kHeight, kWidth * 2);
    std::vector<std::uint32_t> table;
    // The table is indexed by the raw count, so it must reach 65535. Counts outside the range take
    // the palette's end colours, and 2000, halfway between 1000 and 3000, gets the middle grey
    // 0x80.
    BuildCountTable(table, GainMode::Linear, {1000, 3000}, histogram, grey);
    struct Case {
        std::uint16_t count;
        std::uint32_t colour;
    };
    const Case linear[] = {{0, 0xFF000000}, {1000, 0xFF000000}, {2000, 0xFF808080}, {3000, 0xFFFFFFFF}, {65535, 0xFFFFFFFF}};
    for (const Case& c : linear)
        EXPECT_EQ(table[c.count], c.colour) << "linear, count " << c.count;
    // Equalised: each of the two levels holds half the pixels and sits at its half's middle.
    BuildCountTable(table, GainMode::Equalised, {1000, 3000}, histogram, grey);
    // Count 1000 sits at 25% of the pixels, 0.25 * 255 = 63.75, which rounds to 0x40; 3000 sits at
    // 75%, giving 0xBF. No pixel has count 2000, but half of them lie below it, hence 0x80.
    const Case equalised[] = {{999, 0xFF000000}, {1000, 0xFF404040}, {2000, 0xFF808080}, {3000, 0xFFBFBFBF}, {3001, 0xFFFFFFFF}};
    for (const Case& c : equalised)
        EXPECT_EQ(table[c.count], c.colour) << "equalised, count " << c.count;
}

TEST(ThermalPalettes, RunFromColdToHot)
{
    struct Case {
        ThermalPalette palette;
        const char* name;
        std::uint32_t coldest, hottest;
    };
    // Colours are 0xAARRGGBB and run from the coldest entry at the front to the hottest at the
    // back, so black hot is white hot turned round.
    const Case cases[] = {
        {ThermalPalette::WhiteHot, "White hot", 0xFF000000, 0xFFFFFFFF},
        {ThermalPalette::BlackHot, "Black hot", 0xFFFFFFFF, 0xFF000000},
        {ThermalPalette::Iron, "Iron", 0xFF000000, 0xFFFFFFF0},
        {ThermalPalette::Rainbow, "Rainbow", 0xFF000080, 0xFFFF0000},
    };
    for (const Case& c : cases) {
        const auto colours = PaletteColours(c.palette);
        EXPECT_STREQ(ThermalPaletteName(c.palette), c.name);
        EXPECT_EQ(colours.front(), c.coldest) << c.name;
        EXPECT_EQ(colours.back(), c.hottest) << c.name;
        // Every entry must be opaque, with 0xFF in its top byte.
        for (std::uint32_t colour : colours)
            EXPECT_EQ(colour >> 24, 0xFFu) << c.name;
    }
    // Iron brightens steadily: its red never falls from cold to hot.
    const auto iron = PaletteColours(ThermalPalette::Iron);
    for (std::size_t i = 1; i < iron.size(); ++i)
        EXPECT_GE((iron[i] >> 16) & 0xFF, (iron[i - 1] >> 16) & 0xFF) << i;
}

TEST(ThermalExtremes, FindsTheHottestAndColdestPoints)
{
    // The extremes sit in the very first and very last pixel, so a search that starts late or
    // stops early on either axis misses one.
    auto frame = WithHotPixel(WithHotPixel(Flat(29000), 319, 239, 31000), 0, 0, 28000);
    auto found = FindExtremes(frame.data(), kWidth, kHeight, kWidth * 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->hottest.x, 319);
    EXPECT_EQ(found->hottest.y, 239);
    EXPECT_EQ(found->hottest.count, 31000);
    EXPECT_EQ(found->coldest.x, 0);
    EXPECT_EQ(found->coldest.y, 0);
    EXPECT_EQ(found->coldest.count, 28000);
    // A stride wider than the row: the padding is not read.
    std::vector<std::uint16_t> padded(4 * 2, 65535);
    padded[0] = 5;
    padded[1] = 7;
    padded[4] = 6;
    padded[5] = 9;
    found = FindExtremes(padded.data(), 2, 2, 4 * 2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->hottest.count, 9);
    EXPECT_EQ(found->hottest.y, 1);
    EXPECT_EQ(found->coldest.count, 5);
    // An empty frame has no extremes, and the null pointer must not be read.
    EXPECT_FALSE(FindExtremes(nullptr, 0, 0, 0));
}

TEST(ThermalTemperatures, CountsAreKelvinFromZero)
{
    struct Case {
        std::uint16_t count;
        TemperatureScale scale;
        bool fahrenheit;
        const char* text;
    };
    // Decimals follow the scale's step: one for 0.1 K, two for 0.01 K. Count 3097 is 309.7 K,
    // 36.55 °C, shown as 36.6. Signal counts have no temperature and are shown as they are.
    const Case cases[] = {
        {2732, TemperatureScale::DeciKelvin, false, "0.1 \u00B0C"},
        {3097, TemperatureScale::DeciKelvin, false, "36.6 \u00B0C"},
        {31015, TemperatureScale::CentiKelvin, false, "37.00 \u00B0C"},
        {31015, TemperatureScale::CentiKelvin, true, "98.60 \u00B0F"},
        {0, TemperatureScale::CentiKelvin, false, "-273.15 \u00B0C"},
        {65535, TemperatureScale::CentiKelvin, false, "382.20 \u00B0C"},
        {65535, TemperatureScale::DeciKelvin, false, "6280.4 \u00B0C"},
        {1234, TemperatureScale::Signal, false, "Signal 1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountText(c.count, c.scale, c.fahrenheit), c.text) << c.count;
    EXPECT_EQ(KelvinToCount(310.15, TemperatureScale::CentiKelvin), 31015);
    // 310.15 K is 3101.5 steps of 0.1 K and rounds up. The next case would be 100 million steps,
    // which is held at 65535 instead of wrapping round.
    EXPECT_EQ(KelvinToCount(310.15, TemperatureScale::DeciKelvin), 3102);
    EXPECT_EQ(KelvinToCount(1e6, TemperatureScale::CentiKelvin), 65535);
    EXPECT_FALSE(CountToKelvin(5, TemperatureScale::Signal));
}

TEST(ThermalTemperatures, ScaleIsTheCamerasAnswer)
{
    struct Case {
        std::optional<std::int32_t> active, format;
        TemperatureScale scale;
    };
    // Only an active value of 1 with format 0 or 1 gives a temperature scale. An inactive, missing
    // or unknown answer falls back to the plain signal, so no temperature is shown that the camera
    // did not vouch for.
    const Case cases[] = {
        {1, 0, TemperatureScale::DeciKelvin}, {1, 1, TemperatureScale::CentiKelvin},
        {0, 1, TemperatureScale::Signal},      {std::nullopt, 1, TemperatureScale::Signal},
        {1, std::nullopt, TemperatureScale::Signal}, {1, 7, TemperatureScale::Signal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleFromCamera(c.active, c.format), c.scale);
}

TEST(ThermalPointer, PixelUnderAViewInProportion)
{
    struct Case {
        int x, y, viewWidth, viewHeight;
        std::optional<std::pair<int, int>> pixel;
    };
    // Positions are scaled and rounded down: 99 * 320 / 100 = 316.8 gives column 316. A position
    // on a bar or outside the view has no pixel, nor has any position in a view of size zero.
    const Case cases[] = {
        {0, 0, 320, 240, std::pair{0, 0}},
        {319, 239, 320, 240, std::pair{319, 239}},
        {639, 479, 640, 480, std::pair{319, 239}},  // doubled view: last pixel at the far edge
        {1, 1, 640, 480, std::pair{0, 0}},
        {320, 240, 640, 480, std::pair{160, 120}},
        {99, 74, 100, 75, std::pair{316, 236}},     // shrunk view
        {-1, 0, 320, 240, std::nullopt},
        {320, 0, 320, 240, std::nullopt},
        {0, 0, 0, 0, std::nullopt},
        // A wide view: the 480-pixel-high picture is 640 wide, centred with bars of 160.
        {159, 240, 960, 480, std::nullopt},
        {160, 0, 960, 480, std::pair{0, 0}},
        {799, 479, 960, 480, std::pair{319, 239}},
        {800, 240, 960, 480, std::nullopt},
        // A tall view: the picture is 320 x 240 with bars of 120 above and below.
        {160, 119, 320, 480, std::nullopt},
        {160, 120, 320, 480, std::pair{160, 0}},
        {160, 359, 320, 480, std::pair{160, 239}},
        {160, 360, 320, 480, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = PixelUnder(c.x, c.y, c.viewWidth, c.viewHeight, kWidth, kHeight);
        // This must stop the test on a mismatch, because the checks below read the expected pixel
        // whenever one was found.
        ASSERT_EQ(found.has_value(), c.pixel.has_value())
            << c.x << "," << c.y << " in " << c.viewWidth << "x" << c.viewHeight;
        if (found) {
            EXPECT_EQ(found->x, c.pixel->first);
            EXPECT_EQ(found->y, c.pixel->second);
        }
    }
}

}  // namespace

#include "LiveFigures.h"

namespace {

TEST(LiveFigures, RatesAndDropsOverSeconds)
{
    struct Step {
        std::uint64_t received, shown;
        std::int64_t elapsedMs;
        double receivedRate, shownRate;
        std::uint64_t dropped;
    };
    // The rows feed one object in turn, so their order matters. Counts are running totals: 15 more
    // frames in 500 ms make 30 a second. When the total falls from 175 to 20, all 20 count as new,
    // and the 2 not shown join the 5 dropped before.
    const Step steps[] = {
        {100, 100, 1000, 0, 0, 0},     // the first look only sets the start
        {130, 130, 1000, 30, 30, 0},   // all shown
        {160, 155, 1000, 30, 25, 5},   // five dropped
        {175, 170, 500, 30, 30, 5},    // half a second
        {20, 18, 1000, 20, 18, 7},     // a new graph counts from zero
        {20, 18, 1000, 0, 0, 7},       // a stalled stream
    };
    LiveFigures figures;
    for (const Step& s : steps) {
        figures.Update(s.received, s.shown, s.elapsedMs);
        EXPECT_DOUBLE_EQ(figures.ReceivedRate(), s.receivedRate) << s.received;
        EXPECT_DOUBLE_EQ(figures.ShownRate(), s.shownRate) << s.received;
        EXPECT_EQ(figures.Dropped(), s.dropped) << s.received;
    }
    // Seven frames were dropped, yet the short form is used: equal rates decide it, not the number
    // of drops.
    EXPECT_EQ(figures.Text(), "0.0 fps, 7 dropped");
    EXPECT_EQ(figures.Details(), "0.0 frames per second received, 0.0 shown; 7 frames dropped since playing began");
    figures.Reset();
    EXPECT_EQ(figures.Dropped(), 0u);
}

// The pane's text stays short while every frame is shown and spells out both rates when they part.
TEST(LiveFigures, TextIsShortUntilTheRatesPart)
{
    const struct {
        std::uint64_t received, shown;
        const char* text;
    } cases[] = {
        {30, 30, "30.0 fps, 0 dropped"},
        {30, 25, "30.0 fps in, 25.0 shown, 5 dropped"},
        {0, 0, "0.0 fps, 0 dropped"},
    };
    for (const auto& c : cases) {
        LiveFigures figures;
        // The first update only sets the starting point; without it the second would give no
        // rates.
        figures.Update(0, 0, 1000);
        figures.Update(c.received, c.shown, 1000);
        EXPECT_EQ(figures.Text(), c.text);
    }
}

}  // namespace
