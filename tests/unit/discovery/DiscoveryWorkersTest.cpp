/*
 * Runs the real DiscoveryWorkers threads over a fake menu and fake frame services to check how
 * they start and how long stopping takes. Each test hands a DeviceRefresh to Start and then checks
 * the result of Stop, which is true when both threads were joined and false when one had to be
 * left behind. The cases are an ordinary run, a browse loop that ignores its stop flag, and a scan
 * pass blocked in a socket wait.
 */
#include "DeviceRefresh.h"
#include "DiscoveryWorkers.h"
#include "FakeDevicesMenu.h"
#include "FakeFrameServices.h"
#include "SocketWait.h"
#include "SubnetScan.h"

#include <sys/socket.h>
#include <unistd.h>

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

    // The deadline turns a message that is never posted into a failed expectation instead of a
    // hung test.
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
    // Static because the thread left behind by Stop keeps reading the flag after the workers
    // object is gone.
    static std::atomic<bool> release{false};
    auto refresh = MakeRefresh(std::make_shared<FakeFrameServices>());
    const auto started = Clock::now();
    {
        DiscoveryWorkers workers;
        // The flag passed in is ignored, so clearing it cannot end this loop.
        workers.Start(refresh, [](const std::atomic<bool>&) {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        EXPECT_FALSE(workers.Stop());
    }
    // Measured after the block closes, so the destructor's time counts towards the upper limit
    // too.
    const auto waited = Clock::now() - started;
    EXPECT_GE(waited, std::chrono::milliseconds(900));
    EXPECT_LT(waited, std::chrono::milliseconds(3000));
    release = true;  // let the detached thread finish; it still holds the refresh object
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

// A probe that listens as the real one does, on a socket no answer ever reaches, for far
// longer than a quit may take.
class SilentProbe : public ISubnetProbe {
public:
    std::vector<NetworkAdapterInfo> ReadAdapters() override
    {
        NetworkAdapterInfo adapter;
        adapter.name = "veth-test";
        adapter.ipv4Addresses = {"10.77.3.1"};
        adapter.ipv4PrefixLengths = {24};
        adapter.up = true;
        return {adapter};
    }
    void ProbeAdapter(const CAdapter&, const std::string&, ScanHitList&) override
    {
        // Both ends stay in this function and nothing is written to either, so the wait cannot end
        // through data.
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, pair), 0);
        // Set just before the wait, so the test calls Stop when the pass is blocked or about to
        // be.
        probing = true;
        WaitForSocket(pair[0], SocketEvent::Readable, Clock::now() + std::chrono::seconds(30));
        close(pair[0]);
        close(pair[1]);
    }
    std::atomic<bool> probing{false};
};

// Quitting does not leave a scan pass behind: it is asked to stop and joined within its bound.
TEST(DiscoveryWorkers, StopEndsAScanPassThatWaitsOnItsSocket)
{
    auto refresh = MakeRefresh(std::make_shared<FakeFrameServices>());
    auto probe = std::make_shared<SilentProbe>();
    refresh->SetScanServices(probe, nullptr);
    DiscoveryWorkers workers;
    workers.Start(refresh);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!probe->probing && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(probe->probing.load());
    const auto started = Clock::now();
    EXPECT_TRUE(workers.Stop()) << "both threads joined";
    EXPECT_LT(Clock::now() - started, DiscoveryWorkers::kBrowseEndWait + DiscoveryWorkers::kScanEndWait);
    // The two owners left are this test's pointer and the refresh object.
    EXPECT_EQ(probe.use_count(), 2) << "no thread holds the probe any more";
}

}  // namespace
