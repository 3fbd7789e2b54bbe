// The window's camera requests on the camera session's worker: writes in the order issued to the
// camera current when each was issued, reads dropped by a newer selection or replaced by a newer
// read, held keys that do not pile up, a key press and a command that never wait for a slow local
// unit, and a quit that does not wait for a hung camera.

#include "CDevice.h"
#include "CTelnetClient.h"
#include "CameraCommands.h"
#include "CameraKeys.h"
#include "DeviceLinkHost.h"
#include "FakeFrameServices.h"
#include "IFrameServices.h"
#include "LinkResult.h"
#include "LocalResourceChannel.h"
#include "ResourceClient.h"
#include "SessionCameraAccess.h"
#include "SessionWorker.h"
#include "SilentListener.h"
#include "SocketHandle.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string_view>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The user-interface thread's queue: posted work waits until the test's loop runs it.
using QueuedFrame = FakeFrameServices;

// The window's link: its current device, and a telnet channel that notes the buttons it sends
// and the thread it sends them on.
class WindowLink : public DeviceLinkHost {
public:
    CDevice* currentDevice() const override { return current; }
    int LocalResourceExchange(std::uint32_t, std::uint8_t*) override { return kLinkGeneralFailure; }
    CTelnetClient& telnet() override { return client; }
    int PressTelnetButton(std::string_view button) override
    {
        telnetButtons.emplace_back(button);
        telnetThreads.push_back(std::this_thread::get_id());
        return 0;
    }
    CDevice* current = nullptr;
    CTelnetClient client;
    std::vector<std::string> telnetButtons;
    std::vector<std::thread::id> telnetThreads;
};

// A local unit that takes `delay` for every request and notes which camera (its device node)
// got which request, and how many were under way at once.
class SlowLocalUnit {
public:
    struct Request {
        std::string node;
        std::string block;
        bool Has(const std::string& text) const { return block.find(text) != std::string::npos; }
    };

    int Exchange(const LocalCaptureFacts& facts, std::uint32_t length, std::uint8_t* block)
    {
        const int inFlight = ++inFlight_;
        int seen = mostAtOnce.load();
        while (inFlight > seen && !mostAtOnce.compare_exchange_weak(seen, inFlight)) {
        }
        {
            std::lock_guard lock(mutex_);
            started_.push_back({facts.extensionDeviceNode, std::string(reinterpret_cast<char*>(block), length)});
        }
        SleepFor(delay);  // the channel's own sleep: it gives up when the task is stopped
        --inFlight_;
        std::lock_guard lock(mutex_);
        finished_.push_back(started_.back());
        return 0;
    }
    std::vector<Request> Finished()
    {
        std::lock_guard lock(mutex_);
        return finished_;
    }
    std::size_t Started()
    {
        std::lock_guard lock(mutex_);
        return started_.size();
    }

    std::chrono::milliseconds delay{100};
    std::atomic<int> mostAtOnce{0};

private:
    std::atomic<int> inFlight_{0};
    std::mutex mutex_;
    std::vector<Request> started_;
    std::vector<Request> finished_;
};

std::shared_ptr<CDevice> LocalCamera(const std::string& name)
{
    auto device = std::make_shared<CDevice>();
    device->name = name;
    device->description = "VEXO Network Camera " + name;
    device->isLocal = true;
    device->localChannelOnly = true;
    return device;
}

class SessionCameraAccessTest : public ::testing::Test {
protected:
    void Select(const std::shared_ptr<CDevice>& device)
    {
        current = device;
        link.current = device.get();
        access.OnDeviceSelected();
    }

    // Runs the user-interface thread's loop until `done` or 15 s; true when done.
    bool LoopUntil(const std::function<bool()>& done, const std::function<void()>& eachTurn = {})
    {
        const auto until = Clock::now() + 15s;
        while (Clock::now() < until) {
            frame.RunPosted();
            if (eachTurn)
                eachTurn();
            if (done())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    void TearDown() override { worker.Stop(); }

    std::shared_ptr<CDevice> cameraA = LocalCamera("A");
    std::shared_ptr<CDevice> cameraB = LocalCamera("B");
    std::shared_ptr<CDevice> current;
    QueuedFrame frame;
    WindowLink link;
    SlowLocalUnit unit;
    SessionWorker worker{"test-session"};
    SessionCameraAccess access{SessionCameraAccess::Parts{
        worker, frame, link,
        [this] {
            SessionCameraAccess::Target target;
            target.device = current;
            if (current)
                target.local = {true, true, "/dev/video-" + current->name, 4, ""};
            return target;
        },
        [this](const LocalCaptureFacts& facts, std::uint32_t length, std::uint8_t* block) {
            return unit.Exchange(facts, length, block);
        }}};
};

TEST_F(SessionCameraAccessTest, WritesReturnAtOnceAndReachASlowCameraInTheOrderIssued)
{
    Select(cameraA);
    const auto start = Clock::now();
    access.SetStringResource(".gui.button", "u,p");
    access.SetIntResource(".image.focus.motor", 50);
    access.SetByteResource(".image.adj.freeze", 1);
    access.SetIntResource(".image.focus.motor", 0);
    EXPECT_LT(Clock::now() - start, 50ms) << "issuing waited for the camera";

    ASSERT_TRUE(LoopUntil([&] { return unit.Finished().size() == 4; }));
    const auto requests = unit.Finished();
    EXPECT_TRUE(requests[0].Has(".gui.button") && requests[0].Has("u,p"));
    EXPECT_TRUE(requests[1].Has(".image.focus.motor"));
    EXPECT_TRUE(requests[2].Has(".image.adj.freeze"));
    EXPECT_TRUE(requests[3].Has(".image.focus.motor"));
    EXPECT_EQ(unit.mostAtOnce, 1);
}

TEST_F(SessionCameraAccessTest, AWriteGoesToTheCameraCurrentWhenItWasIssued)
{
    unit.delay = 200ms;
    Select(cameraA);
    std::vector<std::string> toldFor;
    const auto tell = [&](const CDevice& device, int) { toldFor.push_back(device.name); };
    access.Issue([](ICameraWriter& camera) { return camera.SetStringResource(".gui.button", "u,p"); }, tell);
    access.Issue([](ICameraWriter& camera) { return camera.SetStringResource(".gui.button", "u,r"); }, tell);
    Select(cameraB);  // while both writes still wait
    access.Issue([](ICameraWriter& camera) { return camera.SetStringResource(".gui.button", "d,p"); }, tell);

    ASSERT_TRUE(LoopUntil([&] { return toldFor.size() == 3; }));
    const auto requests = unit.Finished();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].node, "/dev/video-A");
    EXPECT_TRUE(requests[1].Has("u,r"));
    EXPECT_EQ(requests[1].node, "/dev/video-A") << "a newer selection never moves or drops a write";
    EXPECT_EQ(requests[2].node, "/dev/video-B");
    EXPECT_EQ(toldFor, (std::vector<std::string>{"A", "A", "B"}));
}

TEST_F(SessionCameraAccessTest, ANewSelectionDropsTheOldCamerasReadsButNotItsWrites)
{
    unit.delay = 200ms;
    Select(cameraA);
    access.SetStringResource(".gui.button", "u,p");  // holds the worker
    bool pendingRan = false;
    bool pendingTold = false;
    access.Read("measurement box", [&](ICameraResources& camera) { pendingRan = true; camera.ReadIntResource(".x"); },
                [&] { pendingTold = true; });
    access.SetStringResource(".gui.button", "u,r");
    ASSERT_TRUE(LoopUntil([&] { return unit.Started() == 1; }));
    Select(cameraB);

    ASSERT_TRUE(LoopUntil([&] { return unit.Finished().size() == 2 && !worker.Busy(); }));
    frame.RunPosted();
    EXPECT_FALSE(pendingRan) << "a read of the camera no longer selected was sent";
    EXPECT_FALSE(pendingTold);
    EXPECT_TRUE(unit.Finished()[1].Has("u,r"));
    EXPECT_EQ(unit.Finished()[1].node, "/dev/video-A");
}

TEST_F(SessionCameraAccessTest, AnAnswerUnderWayWhenAnotherCameraIsChosenIsNotDelivered)
{
    unit.delay = 300ms;
    Select(cameraA);
    bool told = false;
    access.Read("measurement box", [](ICameraResources& camera) { camera.ReadIntResource(".image.box.active"); },
                [&] { told = true; });
    ASSERT_TRUE(LoopUntil([&] { return unit.Started() == 1; }));
    Select(cameraB);
    ASSERT_TRUE(LoopUntil([&] { return unit.Finished().size() == 1 && !worker.Busy(); }));
    frame.RunPosted();
    EXPECT_FALSE(told);

    // The new camera's own read is delivered.
    access.Read("measurement box", [](ICameraResources& camera) { camera.ReadIntResource(".image.box.active"); },
                [&] { told = true; });
    EXPECT_TRUE(LoopUntil([&] { return told; }));
}

TEST_F(SessionCameraAccessTest, ANewerReadOfTheSameKindReplacesOneThatWaits)
{
    Select(cameraA);
    access.SetStringResource(".gui.button", "u,p");  // holds the worker
    std::vector<int> ran;
    std::vector<int> told;
    for (int read = 1; read <= 3; ++read)
        access.Read("temperature scale", [&ran, read](ICameraResources&) { ran.push_back(read); },
                    [&told, read] { told.push_back(read); });
    ASSERT_TRUE(LoopUntil([&] { return !told.empty() && !worker.Busy(); }));
    EXPECT_EQ(ran, std::vector<int>{3});
    EXPECT_EQ(told, std::vector<int>{3});
}

// A held navigation key on a camera that takes its time: the press goes out, the repeats made
// while it is in flight are dropped, and the release follows it.
TEST_F(SessionCameraAccessTest, HeldKeyRepeatsDoNotPileUpBehindASlowCamera)
{
    unit.delay = 300ms;
    Select(cameraA);
    std::uint32_t now = 1000;
    CameraKeys keys(access, [&now] { return now; });
    const auto start = Clock::now();
    keys.HandleCameraKey(KeyMessage{true, VirtualKey::Up, false});
    for (int repeat = 0; repeat < 10; ++repeat) {
        now += CameraKeys::kRepeatInterval + 1;
        keys.HandleCameraKey(KeyMessage{true, VirtualKey::Up, true});
    }
    keys.HandleCameraKey(KeyMessage{false, VirtualKey::Up, false});
    EXPECT_LT(Clock::now() - start, 50ms) << "a key press waited for the camera";

    ASSERT_TRUE(LoopUntil([&] { return !worker.Busy(); }));
    const auto requests = unit.Finished();
    ASSERT_EQ(requests.size(), 2u) << "press and release";
    EXPECT_TRUE(requests[0].Has("u,p"));
    EXPECT_TRUE(requests[1].Has("u,r"));

    // Once the press's write is back and the interval has passed, a repeat writes again.
    now += CameraKeys::kRepeatInterval + 1;
    keys.HandleCameraKey(KeyMessage{true, VirtualKey::Up, false});
    ASSERT_TRUE(LoopUntil([&] { return unit.Finished().size() == 3 && !worker.Busy(); }));
    frame.RunPosted();
    now += CameraKeys::kRepeatInterval + 1;
    keys.HandleCameraKey(KeyMessage{true, VirtualKey::Up, true});
    ASSERT_TRUE(LoopUntil([&] { return unit.Finished().size() == 4; }));
}

// A local unit that answers in 2 s: a held key and a menu command during its exchange return at
// once, the user-interface loop keeps turning, and no exchange starts inside another.
TEST_F(SessionCameraAccessTest, HeldKeyAndCommandDuringASlowLocalExchangeNeverWaitNorNest)
{
    unit.delay = 2000ms;
    Select(cameraA);
    std::uint32_t now = 1000;
    CameraKeys keys(access, [&now] { return now; });
    CameraCommands commands(access);
    auto slowest = Clock::duration::zero();
    const auto timed = [&](const std::function<void()>& call) {
        const auto start = Clock::now();
        call();
        slowest = std::max(slowest, Clock::now() - start);
    };

    timed([&] { keys.HandleCameraKey(KeyMessage{true, VirtualKey::Up, false}); });
    int turns = 0;
    const auto begun = Clock::now();
    LoopUntil([&] { return Clock::now() - begun > 1500ms; },
              [&] {
                  ++turns;
                  if (turns % 20 == 0) {  // about every 100 ms: the key's auto-repeat
                      now += CameraKeys::kRepeatInterval + 1;
                      timed([&] { keys.HandleCameraKey(KeyMessage{true, VirtualKey::Up, true}); });
                  }
                  if (turns == 100)
                      timed([&] { commands.OnFreezeToggle(); });
              });
    timed([&] { keys.HandleCameraKey(KeyMessage{false, VirtualKey::Up, false}); });
    EXPECT_GE(turns, 150) << "the loop stopped turning during the exchange";
    EXPECT_LT(slowest, 50ms) << "a key or command waited for the local unit";

    ASSERT_TRUE(LoopUntil([&] { return !worker.Busy(); }));
    EXPECT_EQ(unit.mostAtOnce, 1) << "an exchange started inside another";
    const auto requests = unit.Finished();
    ASSERT_EQ(requests.size(), 3u) << "the press, the command, the release: no repeat while the press was in flight";
    EXPECT_TRUE(requests[0].Has("u,p"));
    EXPECT_TRUE(requests[1].Has(".image.adj.freeze"));
    EXPECT_TRUE(requests[2].Has("u,r"));
}

// A camera that takes its buttons over telnet: the button is sent by the user-interface thread,
// where the telnet client lives, in its place among the local writes before and after it.
TEST_F(SessionCameraAccessTest, TelnetButtonsAreSentOnTheUserInterfaceThreadInTheirPlace)
{
    auto telnetCamera = LocalCamera("T");
    telnetCamera->localChannelOnly = false;
    telnetCamera->isLocal = false;
    telnetCamera->address = "127.77.23.2";
    telnetCamera->telnetButtons = true;
    Select(telnetCamera);
    std::vector<int> results;
    access.Issue([](ICameraWriter& camera) { return camera.SetStringResource(".gui.button", "-u"); },
                 [&](const CDevice&, int result) { results.push_back(result); });
    ASSERT_TRUE(LoopUntil([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0], 0);
    EXPECT_EQ(link.telnetButtons, std::vector<std::string>{"-u"});
    EXPECT_EQ(link.telnetThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

// A resource service that takes connections and never answers, on an address of its own.
struct MuteResourceService : SilentListener {
    explicit MuteResourceService(const char* address) : SilentListener(address, kResourcePort) {}
};

TEST_F(SessionCameraAccessTest, QuittingDoesNotWaitForAHungCamera)
{
    MuteResourceService mute("127.77.23.1");
    if (!mute.Ready())
        GTEST_SKIP() << "127.77.23.1:22136 is taken";
    auto hung = std::make_shared<CDevice>();
    hung->address = "127.77.23.1";
    Select(hung);
    std::atomic<int> readsAnswered = 0;
    access.Read("measurement box",
                [&](ICameraResources& camera) {
                    for (const char* path : {".a", ".b", ".c", ".d", ".e"})
                        if (camera.ReadIntResource(path))
                            ++readsAnswered;
                },
                {});
    std::this_thread::sleep_for(300ms);  // the first read waits for its answer
    ASSERT_TRUE(worker.Busy());
    const auto start = Clock::now();
    worker.Stop();
    const auto took = Clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(SessionWorker::kStopBoundMs))
        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    EXPECT_EQ(readsAnswered, 0);
}

TEST_F(SessionCameraAccessTest, QuittingDoesNotWaitForAMuteLocalUnit)
{
    unit.delay = 6350ms;  // what a mute unit costs with every poll
    Select(cameraA);
    access.SetByteResource(".image.state.freeze.set", 1);
    ASSERT_TRUE(LoopUntil([&] { return unit.Started() == 1; }));
    const auto start = Clock::now();
    worker.Stop();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(SessionWorker::kStopBoundMs));
}

}  // namespace
