/*
 * Checks the arithmetic between frame intervals and frame rates, and the gate that thins a stream
 * to a chosen rate. Intervals in units of 100 ns become a range of rates, the range becomes a
 * ladder of halved rates, and a requested rate is clamped and turned back into an interval. The
 * gate works separately on frame times in nanoseconds.
 */
#include "FrameRateGate.h"
#include "FrameRates.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameRates, RangeFromIntervalsTakesTheFastestOneUnitShort)
{
    // One unit short makes the interval 333'332, and 10'000'000 / 333'332 is about 30.00012. That
    // is outside the tolerance of the comparison, so the further decimals have to be cut.
    const auto range = RateRangeFromIntervals(333'333, 1'333'333);
    ASSERT_TRUE(range);
    EXPECT_FLOAT_EQ(range->maxFrameRate, 30.0f);  // not 29.99
    EXPECT_FLOAT_EQ(range->minFrameRate, 7.5f);
    // 25 fps exactly and 3 fps
    const auto other = RateRangeFromIntervals(400'000, 3'333'333);
    ASSERT_TRUE(other);
    EXPECT_FLOAT_EQ(other->maxFrameRate, 25.0f);
    EXPECT_FLOAT_EQ(other->minFrameRate, 3.0f);
}

TEST(FrameRates, IntervalsWithoutAFiniteRateGiveNoRange)
{
    EXPECT_FALSE(RateRangeFromIntervals(0, 1'000'000));
    EXPECT_FALSE(RateRangeFromIntervals(1, 1'000'000));  // one unit short would be zero
    EXPECT_FALSE(RateRangeFromIntervals(333'333, 0));
    EXPECT_FALSE(RateRangeFromIntervals(-5, -5));
}

TEST(FrameRates, LadderHalvesFromTheTopWhileNotBelowTheMinimum)
{
    struct Case {
        float max, min;
        std::vector<float> expected;
    };
    // Each step is cut to two decimals: from 25 the ladder reaches 6.25, whose half 3.125 becomes
    // 3.12. The next half, 1.56, is below the minimum of 3 and ends it.
    const Case cases[] = {
        {30, 7.5f, {30, 15, 7.5f}},
        {25, 3, {25, 12.5f, 6.25f, 3.12f}},
        {30, 30, {30}},
        {30, 40, {30}},               // inverted range keeps only the top
        {9, 1, {9, 4.5f, 2.25f, 1.12f}},
    };
    for (const Case& c : cases) {
        const auto ladder = FrameRateLadder(c.max, c.min);
        // Equal sizes are required before the loop indexes both lists.
        ASSERT_EQ(ladder.size(), c.expected.size()) << c.max << "/" << c.min;
        for (std::size_t i = 0; i < ladder.size(); ++i)
            EXPECT_FLOAT_EQ(ladder[i], c.expected[i]) << c.max << "/" << c.min << " #" << i;
    }
}

TEST(FrameRates, LadderWithoutPositiveMinimumEnds)
{
    // Halving toward a minimum of zero would never end once a rate truncates to zero.
    for (float minimum : {0.0f, -1.0f}) {
        // Halving 30 with two decimals kept reaches 0.01 after about a dozen steps; the next half
        // is cut to zero and must not be listed.
        const auto ladder = FrameRateLadder(30, minimum);
        ASSERT_GT(ladder.size(), 5u);
        EXPECT_GT(ladder.back(), 0.0f);
        EXPECT_LT(ladder.size(), 20u);
    }
}

TEST(FrameRates, ClampCapsAtMaximumThenRaisesToMinimum)
{
    EXPECT_DOUBLE_EQ(ClampFrameRate(100, 30, 7.5f), 30);
    EXPECT_DOUBLE_EQ(ClampFrameRate(1, 30, 7.5f), 7.5);
    EXPECT_DOUBLE_EQ(ClampFrameRate(15, 30, 7.5f), 15);
    EXPECT_DOUBLE_EQ(ClampFrameRate(15, 5, 10), 10);  // inverted: the minimum wins
}

TEST(FrameRates, AverageTimePerFrameIsCutTowardZero)
{
    // 10'000'000 / 30 is 333'333.33 and loses its fraction. A rate of zero or less has no interval
    // and gives an empty result.
    EXPECT_EQ(AvgTimePerFrameForRate(30), 333'333);
    EXPECT_EQ(AvgTimePerFrameForRate(7.5), 1'333'333);
    EXPECT_EQ(AvgTimePerFrameForRate(29.97), 333'667);
    EXPECT_FALSE(AvgTimePerFrameForRate(0));
    EXPECT_FALSE(AvgTimePerFrameForRate(-1));
    EXPECT_EQ(Trunc2(3.125), 3.12);
    EXPECT_EQ(Trunc2(-1.999), -1.99);
}

TEST(FrameRateGate, LetsThroughOneFramePerInterval)
{
    constexpr std::int64_t frame = 33'333'333;  // a 30 fps stream
    struct Case {
        const char* label;
        std::int64_t interval;
        std::vector<bool> expected;  // for frames 0..n at 30 fps
    };
    const Case cases[] = {
        {"no interval lets all through", 0, {true, true, true, true, true}},
        {"15 fps keeps every other frame", 66'666'667, {true, false, true, false, true}},
        {"10 fps keeps every third", 100'000'000, {true, false, false, true, false, false, true}},
        {"a faster rate than the stream keeps all", 20'000'000, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        FrameRateGate gate;
        gate.SetInterval(c.interval);
        // The times jitter: even frames come 0.5 ms late and odd ones 2 ms. At 10 fps frame 3 is
        // admitted at about 102.0 ms and frame 6 at 200.5 ms, only 98.5 ms later, so a strict wait
        // of 100 ms since the last frame would wrongly drop it. The final 1'000'000 keeps the
        // first time from being negative, which would count as unknown.
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(gate.Admit(static_cast<std::int64_t>(i) * frame + (i % 2 ? 1'000'000 : -500'000) + 1'000'000),
                      c.expected[i])
                << c.label << " frame " << i;
    }
}

TEST(FrameRateGate, UnknownTimesAndRestartsAreLetThrough)
{
    FrameRateGate gate;
    gate.SetInterval(100'000'000);
    // A negative time is unknown and passes. The frame at 5 s passes too, and the one 33 ms after
    // it falls within the 100 ms interval.
    EXPECT_TRUE(gate.Admit(-1));
    EXPECT_TRUE(gate.Admit(5'000'000'000));
    EXPECT_FALSE(gate.Admit(5'033'000'000));
    EXPECT_TRUE(gate.Admit(1'000'000));  // time went back: the stream restarted
}

}  // namespace
