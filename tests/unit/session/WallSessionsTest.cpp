// Several camera sessions of one player side by side, as the camera wall holds them, each with
// its own ports (TilePorts over fake window ports) and pinned to its camera by identity: a camera
// that hangs, one whose stream is lost and comes back, and one removed while it plays. None
// disturbs the others, and no call on the test's (user-interface) thread waits for a camera.
// Also: moving the focus (MakeMain) makes the tile's camera current without any graph build, and
// only the focused tile's ports reach the window's bars.

#include "CDevice.h"
#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "DeviceRefresh.h"
#include "FakeDevicesMenu.h"
#include "FakeFormatBar.h"
#include "FakeFrameServices.h"
#include "FakeToolBar.h"
#include "FakeViewSizer.h"
#include "PlaybackController.h"
#include "PlayerSession.h"
#include "SilentListener.h"
#include "TilePorts.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kHung = "127.77.27.1";
constexpr const char* kLost = "127.77.27.2";
constexpr const char* kRemoved = "127.77.27.3";
constexpr const char* kFirst = "127.77.27.4";
constexpr const char* kSecond = "127.77.27.5";
constexpr std::uint16_t kRtspPort = 18566;
// The longest the user-interface thread may be held by one call.
constexpr auto kAnswerBound = 300ms;

std::uint32_t HostOrder(const char* dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return ntohl(address.s_addr);
}

std::unique_ptr<CamsimVideoServer> StartCamera(const char* address)
{
    VideoServerOptions options;
    options.address = address;
    options.port = kRtspPort;
    options.rootMedia = {"h264"};
    return CamsimVideoServer::Start(options);
}

class WallSessions : public ::testing::Test {
protected:

    WallSessions()
    {
        PlayerSessionOptions options;
        options.startWorkers = false;
        options.networkDiscovery = false;
        options.captureDevices = [] { return std::vector<CaptureDeviceEntry>{}; };
        options.openDeviceEvents = [] { return std::unique_ptr<IVideoDeviceEvents>(); };
        mainPorts = std::make_unique<TilePorts>(Window(), true);
        player = std::make_unique<PlayerSession>(PlayerSessionPorts{menu, frame, [](bool) {}},
                                                 mainPorts->Ports(nullptr), CameraSessionSources{}, std::move(options));
        player->camera().capture().SetRtspPort(kRtspPort);
        player->Start();
    }
    ~WallSessions() override
    {
        player->Quit();
        player.reset();
        frame->RunPosted();
    }

    TilePorts::Window Window() { return {*frame, bar, toolBar, sizer, {}}; }

    // A tile: its own ports and a session pinned to the camera at address, listed and played.
    CameraSession& AddTile(const char* address)
    {
        tilePorts.push_back(std::make_unique<TilePorts>(Window(), false));
        tilePorts.back()->SetOnWall(true);
        CameraSession& session = player->AddCamera(tilePorts.back()->Ports(nullptr), address);
        session.capture().SetRtspPort(kRtspPort);
        player->refresh().AddManualEntry(HostOrder(address));
        EXPECT_TRUE(player->PlayCamera(session)) << address << " is listed";
        return session;
    }

    // Runs the user-interface thread's part (posted work, the half-second ticks) until done()
    // or the time is up; every call must come back within kAnswerBound.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
    {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            const auto start = Clock::now();
            frame->RunPosted();
            player->OnTick(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
            longest = std::max(longest, Clock::now() - start);
            if (done())
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return done();
    }

    static bool Running(CameraSession& session)
    {
        return session.capture().state() == CVMR_Capture::Running && !session.playback().IsStreamLost();
    }
    static bool FramesGrow(CameraSession& session, WallSessions& test)
    {
        const std::uint64_t before = session.capture().FramesArrived();
        return test.RunUntil([&] { return session.capture().FramesArrived() > before + 5; }, 3s);
    }

    std::shared_ptr<FakeDevicesMenu> menu = std::make_shared<FakeDevicesMenu>();
    std::shared_ptr<FakeFrameServices> frame = std::make_shared<FakeFrameServices>();
    FakeFormatBar bar;
    FakeToolBar toolBar;
    FakeSizer sizer;
    std::unique_ptr<TilePorts> mainPorts;
    std::vector<std::unique_ptr<TilePorts>> tilePorts;
    std::unique_ptr<PlayerSession> player;
    Clock::duration longest{};
};

// The window's status bar says what the focused tile's session said last, and nothing of the tile
// that had the focus before: a stream lost on one camera must not stand under another.
TEST(TilePortsFocus, TheStatusBarFollowsTheFocus)
{
    FakeFrameServices frame;
    FakeFormatBar formatBar;
    FakeToolBar toolBar;
    FakeSizer sizer;
    TilePorts lost({frame, formatBar, toolBar, sizer, nullptr}, true);
    TilePorts healthy({frame, formatBar, toolBar, sizer, nullptr}, false);
    const std::string lostText = "Stream lost: Failed to scan RTSP source; trying the camera again";
    lost.SetStatusText(lostText);
    EXPECT_EQ(frame.statusText, lostText);

    lost.SetFocused(false);
    healthy.SetFocused(true);
    EXPECT_EQ(frame.statusText, "") << "the bar's own Ready, not the other camera's loss";

    healthy.SetFocused(false);
    lost.SetFocused(true);
    EXPECT_EQ(frame.statusText, lostText) << "the lost tile's text comes back with its focus";
}

TEST_F(WallSessions, AHungALostAndARemovedCameraDoNotDisturbEachOther)
{
    SilentListener hung(kHung, kRtspPort);
    auto lost = StartCamera(kLost);
    auto removed = StartCamera(kRemoved);
    if (!hung.Ready() || !lost || !removed)
        GTEST_SKIP() << "port " << kRtspPort << " is taken on the test addresses";

    CameraSession& hungTile = AddTile(kHung);
    CameraSession& lostTile = AddTile(kLost);
    CameraSession& removedTile = AddTile(kRemoved);
    ASSERT_TRUE(RunUntil([&] { return Running(lostTile) && Running(removedTile); }, 10s))
        << "the two answering cameras play beside the hung one";
    EXPECT_TRUE(hungTile.playback().IsBuilding() || hungTile.playback().IsStreamLost())
        << "the hung camera is still being asked (or retried)";

    // Removed while it plays: the call returns at once, its end comes later; the others play on.
    bool gone = false;
    auto start = Clock::now();
    ASSERT_TRUE(player->RemoveCamera(removedTile, [&gone] { gone = true; }));
    EXPECT_LT(Clock::now() - start, kAnswerBound);
    EXPECT_TRUE(RunUntil([&] { return gone; }, 3s)) << "the removed session ended";
    EXPECT_EQ(player->cameras().size(), 3u);  // the main session and the two left
    EXPECT_TRUE(FramesGrow(lostTile, *this)) << "the other camera kept playing through the removal";

    // Lost (the camera stops sending) and recovered (it sends again) in its own tile.
    lost->SetStalled(true);
    ASSERT_TRUE(RunUntil([&] { return lostTile.playback().IsStreamLost(); }, 10s));
    EXPECT_NE(tilePorts[1]->StatusText().find("Stream lost"), std::string::npos) << tilePorts[1]->StatusText();
    EXPECT_EQ(frame->statusText.find("Stream lost"), std::string::npos)
        << "a tile without the focus keeps its status off the window's bar: " << frame->statusText;
    lost->SetStalled(false);
    EXPECT_TRUE(RunUntil([&] { return Running(lostTile); }, 20s)) << "the lost stream came back in its tile";
    EXPECT_TRUE(FramesGrow(lostTile, *this));
    EXPECT_FALSE(Running(hungTile)) << "the hung camera still does not play";
    EXPECT_TRUE(frame->messages.empty()) << "no message box from a tile without the focus: " << frame->messages.front();
    EXPECT_LT(longest, kAnswerBound) << "the user-interface thread was never held";

    // Quitting with the hung camera still asked ends within the worker's bound.
    start = Clock::now();
    player->Quit();
    EXPECT_LT(Clock::now() - start, 2s);
}

TEST_F(WallSessions, FocusMovesTheCurrentDeviceAndTheBarsWithoutABuild)
{
    auto first = StartCamera(kFirst);
    auto second = StartCamera(kSecond);
    if (!first || !second)
        GTEST_SKIP() << "port " << kRtspPort << " is taken on the test addresses";
    CameraSession& a = AddTile(kFirst);
    CameraSession& b = AddTile(kSecond);
    ASSERT_TRUE(RunUntil([&] { return Running(a) && Running(b); }, 10s));
    EXPECT_EQ(bar.ItemCount(FormatBox::VideoFormat), 0) << "tiles without the focus leave the window's box alone";

    player->MakeMain(b);
    tilePorts[1]->SetFocused(true);
    EXPECT_EQ(&player->camera(), &b);
    ASSERT_NE(player->refresh().devices().currentDevice(), nullptr);
    EXPECT_EQ(player->refresh().devices().currentDevice()->address.get(), kSecond);
    EXPECT_FALSE(b.playback().IsBuilding()) << "focusing rebuilt nothing";
    EXPECT_GT(bar.ItemCount(FormatBox::VideoFormat), 0) << "the focused tile's formats are in the box";
    EXPECT_EQ(player->DeviceOf(a)->address.get(), kFirst) << "the other tile stays with its camera";

    const std::uint64_t framesOfA = a.capture().FramesArrived();
    tilePorts[1]->SetFocused(false);
    player->MakeMain(a);
    tilePorts[0]->SetFocused(true);
    EXPECT_EQ(player->refresh().devices().currentDevice()->address.get(), kFirst);
    EXPECT_EQ(player->DeviceOf(b)->address.get(), kSecond);
    EXPECT_FALSE(a.playback().IsBuilding());
    EXPECT_TRUE(RunUntil([&] { return a.capture().FramesArrived() > framesOfA + 5; }, 3s)) << "a plays on";
    EXPECT_TRUE(Running(b));
}

}  // namespace
