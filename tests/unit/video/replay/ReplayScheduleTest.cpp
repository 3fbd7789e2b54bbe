/*
 * Checks the arithmetic behind replay timing on a fixed list of frame times, with elapsed time
 * passed in as a number, so no clock or recording is involved. Holding the speed and stepping by
 * frames are tested alone. DueFrame turns the wall time since an anchor frame into the frame to
 * show, and WallTimeUntil goes the other way; the last test feeds the second into the first to
 * hold them to each other.
 */
#include "ReplaySchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr std::int64_t kMs = 1000000;

// 10 frames at 40 ms, then a gap of 200 ms (a stream that paused), then 2 more.
std::vector<std::int64_t> Times()
{
    // Indexes 0 to 9 lie at 0 to 360 ms, index 10 at 560 ms and index 11 at 600 ms; the expected
    // values below rest on these.
    std::vector<std::int64_t> times;
    for (int i = 0; i < 10; ++i)
        times.push_back(i * 40 * kMs);
    times.push_back(560 * kMs);
    times.push_back(600 * kMs);
    return times;
}

TEST(ReplaySchedule, SpeedIsHeldWithinItsRange)
{
    // Finite speeds outside 0.25 to 4 go to the nearer end, but NaN and infinity both give normal
    // speed, so infinity is not held at 4.
    const struct {
        double asked;
        double held;
    } cases[] = {{1.0, 1.0}, {0.25, 0.25}, {4.0, 4.0}, {0.1, 0.25}, {8.0, 4.0}, {0.0, 0.25}, {-2.0, 0.25},
                 {std::numeric_limits<double>::quiet_NaN(), 1.0}, {std::numeric_limits<double>::infinity(), 1.0}};
    for (const auto& c : cases)
        EXPECT_EQ(ClampReplaySpeed(c.asked), c.held) << c.asked;
}

TEST(ReplaySchedule, StepsLandWithinTheFile)
{
    // The last case would overflow an int if current and delta were simply added; a count of 0 has
    // no frame to land on and gives -1.
    const struct {
        int current, delta, count, lands;
    } cases[] = {
        {0, 1, 12, 1},   {5, -1, 12, 4},  {0, -1, 12, 0},        {11, 1, 12, 11}, {3, 100, 12, 11},
        {3, -100, 12, 0}, {0, 0, 1, 0},   {0, 1, 0, -1},          {7, 0, 12, 7},   {2147483600, 100, 12, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepTarget(c.current, c.delta, c.count), c.lands) << c.current << " " << c.delta << " " << c.count;
}

TEST(ReplaySchedule, FramesFallDueAtTheirTimeOverTheSpeed)
{
    const std::vector<std::int64_t> times = Times();
    // Elapsed time is multiplied by the speed and added to the anchor's own time: 90 ms at 4x from
    // frame 0 is 360 ms, frame 9; 199 ms from frame 9 is 559 ms, still short of frame 10.
    const struct {
        int anchor;
        std::int64_t elapsedMs;
        double speed;
        int due;
    } cases[] = {
        {0, 0, 1.0, 0},     {0, 39, 1.0, 0},    {0, 40, 1.0, 1},    {0, 119, 1.0, 2},  // normal speed
        {0, 40, 4.0, 4},    {0, 90, 4.0, 9},    {0, 140, 4.0, 10},                     // 4x, across the gap
        {0, 160, 0.25, 1},  {0, 159, 0.25, 0},                                         // a quarter
        {3, 0, 1.0, 3},     {3, 40, 1.0, 4},    {9, 199, 1.0, 9},   {9, 200, 1.0, 10}, // from a later frame
        {0, 100000, 1.0, 11}, {11, 5000, 4.0, 11},                                     // the end holds
        {5, -10, 1.0, 5},                                                              // never before the anchor
    };
    for (const auto& c : cases)
        EXPECT_EQ(DueFrame(times, c.anchor, c.elapsedMs * kMs, c.speed), c.due)
            << "anchor " << c.anchor << " after " << c.elapsedMs << " ms at " << c.speed << "x";
    EXPECT_EQ(DueFrame({}, 0, 0, 1.0), -1);
}

TEST(ReplaySchedule, WallTimeUntilAFrameIsItsFileTimeOverTheSpeed)
{
    const std::vector<std::int64_t> times = Times();
    // The file time between the two frames is divided by the speed: frames 9 to 10 are 200 ms
    // apart, so 100 ms at 2x. A frame at or before the anchor needs no wait.
    const struct {
        int anchor, index;
        double speed;
        std::int64_t wallMs;
    } cases[] = {
        {0, 1, 1.0, 40}, {0, 1, 4.0, 10}, {0, 1, 0.25, 160}, {9, 10, 1.0, 200}, {9, 10, 2.0, 100},
        {4, 4, 1.0, 0},  {5, 2, 1.0, 0},  {0, 11, 1.0, 600}, {0, 50, 1.0, 600},  // beyond the end: the last frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(WallTimeUntil(times, c.anchor, c.index, c.speed), c.wallMs * kMs)
            << c.anchor << " -> " << c.index << " at " << c.speed << "x";
    // Each frame falls due exactly when the wait for it ends, at every speed.
    for (double speed : {0.25, 0.5, 1.0, 2.0, 4.0})
        for (int index = 1; index < static_cast<int>(times.size()); ++index)
            EXPECT_EQ(DueFrame(times, 0, WallTimeUntil(times, 0, index, speed), speed), index) << speed;
}

}  // namespace
