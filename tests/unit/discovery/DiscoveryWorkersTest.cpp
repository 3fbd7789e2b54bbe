#include "DeviceRefresh.h"
#include "DiscoveryWorkers.h"
#include "FakeDevicesMenu.h"
#include "FakeFrameServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::shared_ptr<DeviceRefresh> MakeRefresh(std::shared_ptr<FakeFrameServices> frame)
{
    return std::make_shared<DeviceRefresh>(std::make_shared<FakeDevicesMenu>(), std::move(frame));
}

TEST(DiscoveryWorkers, RunTheEnumerationAndStopPromptly)
{
    auto frame = std::make_shared<FakeFrameServices>();
    auto refresh = MakeRefresh(frame);
    DiscoveryWorkers workers;
    workers.Start(refresh);
    EXPECT_TRUE(workers.running());

    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (frame->PendingCount() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(frame->PendingCount(), 1u) << "the ready message was posted";

    EXPECT_TRUE(workers.Stop());
    EXPECT_FALSE(workers.running());
}

// A browse loop that never ends is given 1000 ms, no more.
TEST(DiscoveryWorkers, StopWaitsAtMostTheBoundForAStuckBrowseLoop)
{
    static std::atomic<bool> release{false};
    auto refresh = MakeRefresh(std::make_shared<FakeFrameServices>());
    const auto started = Clock::now();
    {
        DiscoveryWorkers workers;
        workers.Start(refresh, [](const std::atomic<bool>&) {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        EXPECT_FALSE(workers.Stop());
    }
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    release = true;  // let the detached thread finish; it still holds the refresh object
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace
