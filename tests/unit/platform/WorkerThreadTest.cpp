#include "ThreadStop.h"
#include "WorkerThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A body that watches its token (directly, or through the thread's installed token as socket
// waits do) is joined at once; one that does not is left after the bound, and Stop says so.
TEST(WorkerThread, StopJoinsAWatchingBodyAndLeavesAStuckOneAfterItsBound)
{
    struct Case {
        const char* name;
        bool watchesToken;
        bool joined;
    };
    for (const Case& c : {Case{"watching", true, true}, Case{"stuck", false, false}}) {
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto finished = std::make_shared<std::atomic<bool>>(false);
        WorkerThread thread("test-worker", [=, watches = c.watchesToken](std::stop_token) {
            if (watches)
                SleepUnlessStopped(10s, CurrentThreadStop());
            else
                while (!release->load())
                    std::this_thread::sleep_for(5ms);
            *finished = true;
        });
        const auto started = Clock::now();
        EXPECT_EQ(thread.Stop(200ms), c.joined) << c.name;
        const auto waited = Clock::now() - started;
        EXPECT_LT(waited, 2s) << c.name;
        EXPECT_EQ(finished->load(), c.joined) << c.name << ": a joined body has returned";
        EXPECT_FALSE(thread.Started()) << c.name << ": stopped either way";
        *release = true;
        while (!finished->load())
            std::this_thread::sleep_for(5ms);  // the stuck body ends on its own, owning what it uses
    }
}

TEST(WorkerThread, SleepUnlessStoppedTellsWhetherItWasStopped)
{
    std::stop_source source;
    EXPECT_TRUE(SleepUnlessStopped(1ms, source.get_token()));
    source.request_stop();
    const auto started = Clock::now();
    EXPECT_FALSE(SleepUnlessStopped(10s, source.get_token()));
    EXPECT_LT(Clock::now() - started, 1s);
}

TEST(WorkerThread, DestructionAsksTheBodyToStopAndWaitsForIt)
{
    std::atomic<bool> returned{false};
    {
        WorkerThread thread("test-worker", [&](std::stop_token stop) {
            while (!stop.stop_requested())
                std::this_thread::sleep_for(1ms);
            returned = true;
        });
    }
    EXPECT_TRUE(returned.load());
}

// The workers of one owner: those that watch their token are joined, a stuck one is left after
// the one bound they share, and the group forgets them all.
TEST(WorkerGroup, StopsEveryWorkerWithinOneBound)
{
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto ended = std::make_shared<std::atomic<int>>(0);
    WorkerGroup group(300ms);
    for (int i = 0; i < 3; ++i)
        group.Start("test-worker", [ended](std::stop_token stop) {
            SleepUnlessStopped(10s, stop);
            ++*ended;
        });
    group.Start("test-stuck", [release, ended](std::stop_token) {
        while (!release->load())
            std::this_thread::sleep_for(5ms);
        ++*ended;
    });
    EXPECT_EQ(group.Count(), 4u);
    const auto started = Clock::now();
    EXPECT_FALSE(group.Stop()) << "the stuck worker was not joined";
    EXPECT_LT(Clock::now() - started, 1s);
    EXPECT_EQ(ended->load(), 3);
    EXPECT_EQ(group.Count(), 0u);
    *release = true;
    while (ended->load() < 4)
        std::this_thread::sleep_for(5ms);
}

// Workers that ended are joined and forgotten when the next one starts.
TEST(WorkerGroup, ForgetsWorkersThatEnded)
{
    WorkerGroup group(300ms);
    std::atomic<int> ran{0};
    group.Start("test-worker", [&](std::stop_token) { ++ran; });
    while (ran.load() < 1)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    group.Start("test-worker", [&](std::stop_token stop) { SleepUnlessStopped(10s, stop); });
    EXPECT_EQ(group.Count(), 1u);
    EXPECT_TRUE(group.Stop());
}

}  // namespace
