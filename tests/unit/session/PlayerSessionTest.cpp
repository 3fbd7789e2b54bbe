// The player session without any window: fake ports, no network discovery (the tests run in the
// machine's own network namespace). A device chosen in the Devices menu plays through the camera
// session; quitting ends the discovery workers and a camera session that waits on a hung camera
// within the bounds of both.

#include "CDevice.h"
#include "DeviceRefresh.h"
#include "DiscoveryWorkers.h"
#include "FakeDevicesMenu.h"
#include "FakeFormatBar.h"
#include "FakeFrameServices.h"
#include "IToolBarState.h"
#include "IViewSizer.h"
#include "PlaybackController.h"
#include "PlayerSession.h"
#include "SessionWorker.h"
#include "SilentListener.h"
#include "SocketHandle.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kHungAddress = "127.77.24.2";
constexpr std::uint16_t kRtspPort = 18565;

// A camera whose stream service takes the connection and never answers.
struct HungStreamService : SilentListener {
    HungStreamService() : SilentListener(kHungAddress, kRtspPort) {}
};

class NoToolBar : public IToolBarState {
public:
    void SetButtonState(std::uint32_t, ButtonState) override {}
    ButtonState GetButtonState(std::uint32_t) const override { return ButtonState::Hidden; }
};

class NoSizer : public IViewSizer {
public:
    void FitFrameToView(int, int) override {}
};

struct Player {
    explicit Player(bool startWorkers)
    {
        PlayerSessionOptions options;
        options.startWorkers = startWorkers;
        options.networkDiscovery = false;
        options.captureDevices = [] { return std::vector<CaptureDeviceEntry>{}; };
        options.openDeviceEvents = [] { return std::unique_ptr<IVideoDeviceEvents>(); };
        session = std::make_unique<PlayerSession>(
            PlayerSessionPorts{menu, frame, [](bool) {}},
            CameraSessionPorts{*frame, bar, toolBar, sizer, nullptr, {}}, CameraSessionSources{}, std::move(options));
        session->camera().capture().SetRtspPort(kRtspPort);
        session->Start();
    }

    std::shared_ptr<FakeDevicesMenu> menu = std::make_shared<FakeDevicesMenu>();
    std::shared_ptr<FakeFrameServices> frame = std::make_shared<FakeFrameServices>();
    FakeFormatBar bar;
    NoToolBar toolBar;
    NoSizer sizer;
    std::unique_ptr<PlayerSession> session;
};

std::uint32_t HostOrderAddress(const char* dotted)
{
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return ntohl(address.s_addr);
}

TEST(PlayerSessionTest, AChosenCameraPlaysAndQuittingDoesNotWaitForIt)
{
    HungStreamService camera;
    if (!camera.Ready())
        GTEST_SKIP() << kHungAddress << ":" << kRtspPort << " is taken";
    Player player(false);
    const std::uint32_t id = player.session->refresh().AddManualEntry(HostOrderAddress(kHungAddress));
    player.session->SelectDevice(id);
    ASSERT_NE(player.session->refresh().devices().currentDevice(), nullptr);
    EXPECT_EQ(player.session->refresh().devices().currentDevice()->menuId, id);
    EXPECT_TRUE(player.session->camera().playback().IsBuilding()) << "the selection plays the camera";
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(player.session->camera().worker().Busy()) << "the description waits for the camera";

    const auto start = Clock::now();
    player.session->Quit();
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(SessionWorker::kStopBoundMs));
    EXPECT_FALSE(player.session->camera().worker().Busy()) << "the camera session's worker has ended";
    player.session.reset();
    player.frame->RunPosted();
    EXPECT_TRUE(player.frame->messages.empty());
}

// The discovery workers run as the options say and end with the player.
TEST(PlayerSessionTest, WorkersRunAsTheOptionsSayAndEndWithTheQuit)
{
    for (const bool startWorkers : {false, true}) {
        SCOPED_TRACE(startWorkers ? "workers started" : "no workers");
        Player player(startWorkers);
        EXPECT_EQ(player.session->workers().running(), startWorkers);
        const auto start = Clock::now();
        player.session->Quit();
        EXPECT_FALSE(player.session->workers().running());
        EXPECT_LT(Clock::now() - start, DiscoveryWorkers::kBrowseEndWait + std::chrono::milliseconds(SessionWorker::kStopBoundMs));
        player.session->Quit();  // a second quit changes nothing
    }
}

}  // namespace
