// A camera session without any window: fake ports, a camera that takes the connection and never
// answers (its stream description and its resource service alike). Stop ends a build in flight at
// once without its message box, and quitting does not wait for the camera, whatever is under way.

#include "CDevice.h"
#include "CVMR_Capture.h"
#include "CameraSession.h"
#include "FakeFormatBar.h"
#include "FakeFrameServices.h"
#include "FakeToolBar.h"
#include "FakeViewSizer.h"
#include "PlaybackController.h"
#include "SessionCameraAccess.h"
#include "SessionWorker.h"
#include "SilentListener.h"
#include "SocketHandle.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// One address a test: the tests of this file may run at the same time.
constexpr const char* kBuildAddress = "127.77.24.1";
constexpr const char* kQuitAddress = "127.77.24.3";
constexpr std::uint16_t kRtspPort = 18564;
constexpr std::uint16_t kResourcePort = 22136;

class CameraSessionTest : public ::testing::Test {
protected:
    CameraSessionTest() : session(CameraSessionPorts{frame, bar, toolBar, sizer, nullptr, {}}, Sources())
    {
        camera->menuId = 0xE100;
        session.capture().SetRtspPort(kRtspPort);
    }

    CameraSessionSources Sources()
    {
        CameraSessionSources sources;
        sources.currentDevice = [this] { return current.get(); };
        sources.holdCurrent = [this] { return current; };
        return sources;
    }
    void Select(const char* address)
    {
        camera->address = address;
        current = camera;
        session.OnDeviceSelected();
    }
    // Runs what the session posted to the user-interface thread until done() or the time is up.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
    {
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            frame.RunPosted();
            if (done())
                return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Waits until the session's worker is under way with the camera.
    bool WaitingOnTheCamera()
    {
        std::this_thread::sleep_for(300ms);
        return session.worker().Busy();
    }

    FakeFrameServices frame;
    FakeFormatBar bar;
    FakeToolBar toolBar;
    FakeSizer sizer;
    std::shared_ptr<CDevice> camera = std::make_shared<CDevice>();
    std::shared_ptr<CDevice> current;
    CameraSession session;
};

TEST_F(CameraSessionTest, StopEndsABuildInFlightWithoutItsMessage)
{
    SilentListener rtsp(kBuildAddress, kRtspPort);
    if (!rtsp.Ready())
        GTEST_SKIP() << kBuildAddress << ":" << kRtspPort << " is taken";
    Select(kBuildAddress);
    session.playback().PlaySelectedDevice();
    ASSERT_TRUE(session.playback().IsBuilding());
    ASSERT_TRUE(WaitingOnTheCamera()) << "the description waits for the camera";

    const auto start = Clock::now();
    session.playback().OnStop();
    EXPECT_FALSE(session.playback().IsBuilding()) << "Stop forgets the build at once";
    ASSERT_TRUE(RunUntil([&] { return !session.worker().Busy(); }, std::chrono::milliseconds(SessionWorker::kStopBoundMs)))
        << "the description gives up when the build is cancelled";
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(SessionWorker::kStopBoundMs));
    frame.RunPosted();
    EXPECT_TRUE(session.playback().IsStopped());
    EXPECT_EQ(session.capture().state(), CVMR_Capture::NoGraph);
    EXPECT_TRUE(frame.messages.empty()) << "the cancelled build's message box is dropped: " << frame.messages.front();
    EXPECT_TRUE(sizer.fits.empty()) << "nor are the window and the bars fitted to it";
    EXPECT_FALSE(bar.IsBoxEnabled(FormatBox::VideoFormat));
}

// Quitting while the worker waits on the camera: the session ends within the worker's stop
// bound, and what was under way says nothing afterwards.
TEST_F(CameraSessionTest, QuittingDoesNotWaitForTheCamera)
{
    const SilentListener rtsp(kQuitAddress, kRtspPort);
    const SilentListener resources(kQuitAddress, kResourcePort);
    const struct {
        const char* name;
        const SilentListener& listener;
        std::function<void(CameraSession&)> start;
    } cases[] = {
        {"a build describing the camera", rtsp, [](CameraSession& s) { s.playback().PlaySelectedDevice(); }},
        {"a read of the camera's resources", resources,
         [](CameraSession& s) {
             s.cameraAccess().Read("measurement box", [](ICameraResources& camera) { camera.ReadIntResource(".a"); }, {});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.listener.Ready())
            GTEST_SKIP() << kQuitAddress << " is taken";
        FakeFrameServices caseFrame;
        FakeFormatBar caseBar;
        auto quitting = std::make_unique<CameraSession>(
            CameraSessionPorts{caseFrame, caseBar, toolBar, sizer, nullptr, {}}, Sources());
        quitting->capture().SetRtspPort(kRtspPort);
        camera->address = kQuitAddress;
        current = camera;
        quitting->OnDeviceSelected();
        c.start(*quitting);
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(quitting->worker().Busy()) << "the worker waits on the camera";

        const auto start = Clock::now();
        quitting->Quit();
        const auto took = Clock::now() - start;
        EXPECT_LT(took, std::chrono::milliseconds(SessionWorker::kStopBoundMs))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_FALSE(quitting->worker().Busy()) << "the worker has ended";
        EXPECT_EQ(quitting->capture().state(), CVMR_Capture::NoGraph);
        quitting.reset();
        caseFrame.RunPosted();  // answers posted before the end find no session
        EXPECT_TRUE(caseFrame.messages.empty());
        EXPECT_FALSE(caseBar.IsBoxEnabled(FormatBox::VideoFormat));
    }
}

}  // namespace
