// When a stream counts as lost, and when the camera is tried again.

#include "StreamWatch.h"

#include <gtest/gtest.h>

namespace {

using Action = StreamWatch::Action;

// Frames arrive at a steady rate, then stop: the stream is lost once the silence exceeds three
// frame periods, but never less than two seconds.
TEST(StreamWatch, SilenceLimitFollowsTheFrameRate)
{
    struct Case {
        double rate;
        std::int64_t lostAfterMs;  // silence that first counts as lost
    } const cases[] = {{30, 2001}, {1, 3001}, {0.5, 6001}, {0, 2001}};
    for (const Case& c : cases) {
        StreamWatch watch;
        watch.Playing(0, c.rate);
        EXPECT_EQ(watch.Tick(100, 1), Action::None);  // the first frame at 100 ms
        EXPECT_EQ(watch.Tick(100 + c.lostAfterMs - 1, 1), Action::None) << c.rate;
        EXPECT_EQ(watch.Tick(100 + c.lostAfterMs, 1), Action::ReportLost) << c.rate;
        EXPECT_TRUE(watch.IsLost());
        EXPECT_EQ(watch.SilenceMs(), c.lostAfterMs);
    }
}

TEST(StreamWatch, FramesThatKeepComingAreNeverLost)
{
    StreamWatch watch;
    watch.Playing(0, 30);
    for (std::int64_t t = 500, frames = 1; t < 60000; t += 500, frames += 15)
        ASSERT_EQ(watch.Tick(t, static_cast<std::uint64_t>(frames)), Action::None) << t;
}

TEST(StreamWatch, FirstFrameGetsItsGrace)
{
    StreamWatch watch;
    watch.Playing(0, 30);
    EXPECT_EQ(watch.Tick(StreamWatch::kFirstFrameGraceMs, 0), Action::None);
    EXPECT_EQ(watch.Tick(StreamWatch::kFirstFrameGraceMs + 1, 0), Action::ReportLost);
}

TEST(StreamWatch, EndedGraphIsLostAtTheNextTick)
{
    StreamWatch watch;
    watch.Playing(0, 30);
    watch.Tick(10, 5);
    watch.Ended();
    EXPECT_EQ(watch.Tick(20, 5), Action::ReportLost);
}

// A stream that went silent and a graph that never started playing are tried alike.
TEST(StreamWatch, TriesFollowAGrowingPauseUntilPlayingAgain)
{
    const struct {
        const char* name;
        void (*loseAt6s)(StreamWatch&);
    } cases[] = {
        {"silent", [](StreamWatch& watch) {
             watch.Playing(0, 30);
             ASSERT_EQ(watch.Tick(6000, 0), Action::ReportLost);
         }},
        {"never started", [](StreamWatch& watch) { watch.StartFailed(6000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StreamWatch watch;
        c.loseAt6s(watch);
        EXPECT_TRUE(watch.IsLost());
        std::int64_t now = 6000;
        for (const std::int64_t pause : {1000, 2000, 4000, 8000, 15000, 15000}) {
            EXPECT_EQ(watch.Tick(now + pause - 1, 0), Action::None) << pause;
            now += pause;
            ASSERT_EQ(watch.Tick(now, 0), Action::Retry) << pause;
            watch.RetryFailed(now);
        }
        watch.Playing(now, 30);
        EXPECT_FALSE(watch.IsLost());
        EXPECT_EQ(watch.Tick(now + 100, 1), Action::None);
    }
}

TEST(StreamWatch, IdleWatchesNothing)
{
    StreamWatch watch;
    watch.Playing(0, 30);
    watch.Idle();
    watch.Ended();
    EXPECT_EQ(watch.Tick(100000, 0), Action::None);
    EXPECT_FALSE(watch.IsLost());
}

}  // namespace
