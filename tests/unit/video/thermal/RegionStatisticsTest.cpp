// Spots, boxes and lines over a small frame of counts whose rows carry padding, so that a
// reader that ignores the stride reads the wrong pixels.

#include "RegionStatistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// 6 x 4 pixels, count = 100 + 10 * y + x, except a cold pixel at (4, 1) and a hot one at (1, 2);
// two padding counts of 9999 at the end of every row.
class Frame6x4 : public ::testing::Test {
protected:
    // Width and height count pixels only. The padding enters through kRowCounts, which every index
    // into counts has to use.
    static constexpr int kWidth = 6;
    static constexpr int kHeight = 4;
    static constexpr int kRowCounts = kWidth + 2;

    // The whole buffer starts as 9999 and the loop overwrites only the pixels, so the padding
    // keeps a value higher than any in the picture. A reader stepping 6 counts a row would take
    // 9999 for pixel (0, 1).
    Frame6x4() : counts(kRowCounts * kHeight, 9999)
    {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                counts[y * kRowCounts + x] = static_cast<std::uint16_t>(100 + 10 * y + x);
        // These two replace the regular counts 114 and 121, and the expected sums below contain 7
        // and 900 in their places.
        counts[1 * kRowCounts + 4] = 7;
        counts[2 * kRowCounts + 1] = 900;
    }
    // The last value is the stride in bytes: 8 counts of 2 bytes make 16.
    CountPlane Plane() const { return {counts.data(), kWidth, kHeight, kRowCounts * 2}; }
    // Indexes the buffer directly, so expected sums do not depend on the reader under test.
    double Count(int x, int y) const { return counts[y * kRowCounts + x]; }

    std::vector<std::uint16_t> counts;
};

TEST_F(Frame6x4, SpotReadsOnePixelOrTheMeanOfItsNeighboursInsideTheFrame)
{
    // The divisor is the number of neighbours inside the frame: 9 in the middle, 6 at an edge, 4
    // in a corner. Dividing by 9 everywhere would pull the mean down at the border.
    const struct {
        const char* name;
        SpotRegion spot;
        double expected;
    } cases[] = {
        {"one pixel", {2, 1, false}, 112},
        {"3x3 inside", {2, 1, true}, (101 + 102 + 103 + 111 + 112 + 113 + 900 + 122 + 123) / 9.0},
        {"3x3 at the left edge", {0, 1, true}, (100 + 101 + 110 + 111 + 120 + 900) / 6.0},
        {"3x3 at the bottom edge", {3, 3, true}, (122 + 123 + 124 + 132 + 133 + 134) / 6.0},
        {"3x3 at the top left corner", {0, 0, true}, (100 + 101 + 110 + 111) / 4.0},
        {"3x3 at the bottom right corner", {5, 3, true}, (124 + 125 + 134 + 135) / 4.0},
        {"3x3 at the top right corner", {5, 0, true}, (104 + 105 + 7 + 115) / 4.0},
    };
    for (const auto& c : cases) {
        const auto count = SpotCount(Plane(), c.spot);
        ASSERT_TRUE(count) << c.name;
        EXPECT_DOUBLE_EQ(*count, c.expected) << c.name;
    }
    // The spot's own pixel must be inside. At (-1, 2) the 3x3 neighbourhood would still touch
    // column 0, yet there is no value.
    EXPECT_FALSE(SpotCount(Plane(), {6, 0, false}));
    EXPECT_FALSE(SpotCount(Plane(), {-1, 2, true}));
    EXPECT_FALSE(SpotCount(CountPlane{}, {0, 0, false}));
}

TEST_F(Frame6x4, BoxFindsItsExtremesAndMeanOverThePartInsideTheFrame)
{
    // The expected pixel count is that of the clipped box: {-3, -3, 5, 5} spans -3 to 1 both ways,
    // of which 0 to 1 is inside, so 2 * 2 = 4. Extremes are given as x, y and count.
    const struct {
        const char* name;
        BoxRegion box;
        FramePoint coldest;
        FramePoint hottest;
        int pixels;
    } cases[] = {
        {"whole frame", {0, 0, 6, 4}, {4, 1, 7}, {1, 2, 900}, 24},
        {"inside, without the marked pixels", {2, 2, 3, 2}, {2, 2, 122}, {4, 3, 134}, 6},
        {"hanging over the bottom right", {4, 2, 10, 10}, {4, 2, 124}, {5, 3, 135}, 4},
        {"hanging over the top left", {-3, -3, 5, 5}, {0, 0, 100}, {1, 1, 111}, 4},
        {"one pixel", {4, 1, 1, 1}, {4, 1, 7}, {4, 1, 7}, 1},
    };
    for (const auto& c : cases) {
        const auto statistics = BoxCounts(Plane(), c.box);
        ASSERT_TRUE(statistics) << c.name;
        EXPECT_EQ(statistics->coldest.x, c.coldest.x) << c.name;
        EXPECT_EQ(statistics->coldest.y, c.coldest.y) << c.name;
        EXPECT_EQ(statistics->coldest.count, c.coldest.count) << c.name;
        EXPECT_EQ(statistics->hottest.x, c.hottest.x) << c.name;
        EXPECT_EQ(statistics->hottest.y, c.hottest.y) << c.name;
        EXPECT_EQ(statistics->hottest.count, c.hottest.count) << c.name;
        EXPECT_EQ(statistics->pixels, c.pixels) << c.name;
        double sum = 0;
        // The right and bottom bounds are exclusive. The bounds come from the code under test, but
        // the divisor comes from the table, so a wrongly clipped box does not pass unnoticed.
        const PixelBounds bounds = BoundsInFrame(Plane(), c.box);
        for (int y = bounds.top; y < bounds.bottom; ++y)
            for (int x = bounds.left; x < bounds.right; ++x)
                sum += Count(x, y);
        EXPECT_DOUBLE_EQ(statistics->mean, sum / c.pixels) << c.name;
    }
    // In turn: a box starting just past the last column, one ending above row 0 (-5 + 5 = 0,
    // exclusive), a zero width, a negative height, and one whose right edge of 4,000,000,000 does
    // not fit a 32-bit int.
    for (const BoxRegion empty : {BoxRegion{6, 0, 2, 2}, BoxRegion{0, -5, 3, 5}, BoxRegion{1, 1, 0, 2},
                                  BoxRegion{1, 1, 2, -1}, BoxRegion{2'000'000'000, 0, 2'000'000'000, 1}})
        EXPECT_FALSE(BoxCounts(Plane(), empty)) << empty.x << "," << empty.y << " " << empty.width << "x" << empty.height;
}

TEST_F(Frame6x4, EqualExtremesAreTheFirstInReadingOrder)
{
    // With all counts equal, an extreme may be replaced only by a strictly lower or higher count.
    // The box's first pixel (1, 1) then stays both coldest and hottest.
    std::vector<std::uint16_t> flat(6 * 4, 50);
    const auto statistics = BoxCounts(PackedPlane(flat.data(), 6, 4), {1, 1, 4, 2});
    ASSERT_TRUE(statistics);
    EXPECT_EQ(statistics->coldest.x, 1);
    EXPECT_EQ(statistics->coldest.y, 1);
    EXPECT_EQ(statistics->hottest.x, 1);
    EXPECT_EQ(statistics->hottest.y, 1);
    EXPECT_DOUBLE_EQ(statistics->mean, 50);
}

// Keeps the order of the visits, so the comparison covers direction as well as position. No plane
// is involved and nothing is clipped.
std::vector<std::pair<int, int>> PixelsOf(const LineRegion& line)
{
    std::vector<std::pair<int, int>> pixels;
    ForEachLinePixel(line, [&](int x, int y) { pixels.emplace_back(x, y); });
    return pixels;
}

TEST(LinePixels, FollowBresenhamInEveryDirection)
{
    using Pixels = std::vector<std::pair<int, int>>;
    // The shallow line rises 0.4 a column: 0.4 rounds to row 0 at x = 1, and 0.8 to row 1 at x =
    // 2. Drawn backwards it covers the same pixels in reverse. The steep line is exactly between
    // columns at y = 2 and goes to the end point's side.
    const struct {
        const char* name;
        LineRegion line;
        Pixels expected;
    } cases[] = {
        {"one point", {3, 2, 3, 2}, {{3, 2}}},
        {"horizontal", {0, 1, 3, 1}, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}},
        {"vertical upwards", {2, 3, 2, 0}, {{2, 3}, {2, 2}, {2, 1}, {2, 0}}},
        {"diagonal", {0, 0, 3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"shallow", {0, 0, 5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {"shallow backwards", {5, 2, 0, 0}, {{5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
        {"steep", {1, 0, 2, 4}, {{1, 0}, {1, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {"anti-diagonal", {3, 0, 0, 3}, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelsOf(c.line), c.expected) << c.name;
}

TEST_F(Frame6x4, LineReadsItsPixelsInsideTheFrameWithTheirProfile)
{
    // Along row 2, over the hot pixel.
    const auto row = LineCountsOf(Plane(), {0, 2, 5, 2});
    // The cold pixel lies in row 1, off this line, so the coldest here is the 120 at the start.
    ASSERT_TRUE(row);
    ASSERT_EQ(row->profile.size(), 6u);
    EXPECT_EQ(row->profile[0].count, 120);
    EXPECT_EQ(row->profile[1].count, 900);
    EXPECT_EQ(row->profile[5].count, 125);
    EXPECT_EQ(row->statistics.hottest.x, 1);
    EXPECT_EQ(row->statistics.coldest.x, 0);
    EXPECT_EQ(row->statistics.coldest.count, 120);
    EXPECT_DOUBLE_EQ(row->statistics.mean, (120 + 900 + 122 + 123 + 124 + 125) / 6.0);

    // From (3, 0) down-left out of the frame: (3,0) (2,1) (1,2) (0,3) inside, then outside.
    const auto leaving = LineCountsOf(Plane(), {3, 0, -2, 5});
    // Bresenham gives six pixels; (-1, 4) and (-2, 5) are dropped from the profile and the
    // statistics alike.
    ASSERT_TRUE(leaving);
    ASSERT_EQ(leaving->profile.size(), 4u);
    EXPECT_EQ(leaving->profile.back().x, 0);
    EXPECT_EQ(leaving->profile.back().y, 3);
    EXPECT_EQ(leaving->statistics.hottest.count, 900);
    EXPECT_EQ(leaving->statistics.pixels, 4);

    // Every column from 7 to 9 is past the frame, so there is no line reading at all rather than
    // an empty profile.
    EXPECT_FALSE(LineCountsOf(Plane(), {7, 0, 9, 3}));
    EXPECT_FALSE(LineCountsOf(CountPlane{}, {0, 0, 1, 1}));
}

}  // namespace
