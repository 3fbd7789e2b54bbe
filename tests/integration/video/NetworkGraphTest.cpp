// The network graph against the simulator's RTSP service on loopback (into a real video view on
// the offscreen platform), and the preview graph on the test-pattern capture device.

#include "RecordingFrameServices.h"
#include "TestPatternCamera.h"
#include "OffscreenApplication.h"
#include "CChildView.h"
#include "CountingView.h"
#include "CVMR_Capture.h"
#include "CaptureChannelFacts.h"
#include "CamsimVideoServer.h"
#include "IFrameServices.h"
#include "ThermalScene.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using namespace std::chrono_literals;



bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 15s)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QTest::qWait(20);  // lets a shown view paint
    }
    return condition();
}

// A loopback port nobody listens on.
std::uint16_t UnusedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

QApplication& App()
{
    return OffscreenApplication();
}

class NetworkGraph : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        App();
        VideoServerOptions options;
        options.address = "127.0.0.1";
        options.port = 0;
        std::string error;
        server = CamsimVideoServer::Start(options, &error).release();
        ASSERT_NE(server, nullptr) << error;
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(server, nullptr);
        capture.SetRtspPort(server->Port());
    }

    int FramesAfter(int already) { return view.repaints.load() - already; }

    static CamsimVideoServer* server;
    RecordingFrameServices frame;
    CountingView view;
    CVMR_Capture capture{frame};
    // The message boxes the capture asked for (it shows none itself), as the window shows them.
    std::vector<std::string>& Boxes()
    {
        for (std::string& text : capture.TakeMessages())
            frame.messages.push_back(std::move(text));
        return frame.messages;
    }
};
CamsimVideoServer* NetworkGraph::server = nullptr;

TEST_F(NetworkGraph, DefaultBuildListsTheFormatsAndShowsTheScene)
{
    EXPECT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, -1), kVideoOk);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(capture.FormatNames(),
              (std::vector<std::string>{"H.264 (640 x 480)", "MPEG4 (640 x 480)", "Video (320 x 240)",
                                        "IR raw (320 x 240)"}));
    EXPECT_EQ(capture.SelectedFormat(), 0);
    EXPECT_EQ(capture.CurrentSubtype(), MediaSubtype::FromFourCC("H264"));
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);
    EXPECT_EQ(capture.VideoWidth(), 640);
    EXPECT_EQ(capture.VideoHeight(), 480);
    EXPECT_EQ(capture.ImageBufferSize(), 640u * 480u * 3u);
    EXPECT_EQ(capture.FrameRates(), (std::vector<float>{30, 15, 7.5f}));
    ASSERT_TRUE(capture.Decoder());

    ASSERT_TRUE(WaitFor([&] { return view.repaints.load() >= 10; })) << "no frames arrived";
    const QImage shown = capture.GetCurrentImage();
    EXPECT_EQ(shown.size(), QSize(640, 480));
    const auto stamp = thermal_scene::ReadStamp(shown.width(), shown.height(), 640,
                                                [&](int x, int y) { return qGray(shown.pixel(x, y)); });
    ASSERT_TRUE(stamp) << "the scene's stamp is not readable in the shown frame";
    EXPECT_LT(thermal_scene::SteadyMilliseconds() - *stamp, 5000u);
}

TEST_F(NetworkGraph, SecondBuildTearsTheFirstDownAndPlaysAgain)
{
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, -1), kVideoOk);
    ASSERT_TRUE(WaitFor([&] { return view.repaints.load() >= 3; }));

    CountingView next;
    EXPECT_EQ(capture.BuildNetworkGraph("127.0.0.1", &next, false, 0), kVideoOk);
    const int firstViewFrames = view.repaints.load();
    ASSERT_TRUE(WaitFor([&] { return next.repaints.load() >= 5; }));
    EXPECT_EQ(view.repaints.load(), firstViewFrames) << "the first graph still delivers";
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);
    EXPECT_TRUE(Boxes().empty());
}

// Each medium of the simulator, requested by its index, is the stream set up and keeps playing
// into a real video view: the view paints frames, and the painted pixels carry a recent stamp of
// the simulator's scene (read at the scene's own scale, as the view is 640 x 480).
struct FormatCase {
    std::int32_t index;
    const char* subtype;
    std::int32_t width;
    std::int32_t height;
    bool namedDecoder;  // libav decoder named, or GStreamer chooses the path itself
    friend void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.subtype; }
};
class NetworkGraphFormat : public NetworkGraph, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(NetworkGraphFormat, RequestedFormatPlaysIntoTheView)
{
    const FormatCase& format = GetParam();
    CChildView shown;
    shown.resize(640 + 2 * shown.frameWidth(), 480 + 2 * shown.frameWidth());
    shown.show();
    ASSERT_EQ(shown.ClientSize(), QSize(640, 480));
    // The thermal view's colour bar and marks would cover the scene's stamp along the top.
    capture.Thermal().SetAnnotator({});

    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &shown, false, format.index), kVideoOk);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(capture.SelectedFormat(), format.index);
    EXPECT_EQ(capture.CurrentSubtype(), MediaSubtype::FromFourCC(format.subtype));
    EXPECT_EQ(capture.VideoWidth(), format.width);
    EXPECT_EQ(capture.VideoHeight(), format.height);
    EXPECT_EQ(static_cast<bool>(capture.Decoder()), format.namedDecoder);

    // Well past the first few frames: a stream that stalls after its start fails here.
    ASSERT_TRUE(WaitFor([&] { return shown.FramesPainted() >= 20; }, 10s))
        << "frames painted: " << shown.FramesPainted();
    EXPECT_EQ(capture.GetCurrentImage().size(), QSize(format.width, format.height));
    const QImage painted = shown.grab(shown.contentsRect()).toImage();
    const auto stamp = thermal_scene::ReadStamp(painted.width(), painted.height(), 640,
                                                [&](int x, int y) { return qGray(painted.pixel(x, y)); });
    ASSERT_TRUE(stamp) << "the scene's stamp is not readable in the painted view";
    EXPECT_LT(thermal_scene::SteadyMilliseconds() - *stamp, 2000u) << "the view shows an old frame";
    capture.TearDown();
}

INSTANTIATE_TEST_SUITE_P(SimulatorMedia, NetworkGraphFormat,
                         ::testing::Values(FormatCase{0, "H264", 640, 480, true},
                                           FormatCase{1, "mp4v", 640, 480, true},
                                           FormatCase{2, "UYVY", 320, 240, false},
                                           FormatCase{3, "Y160", 320, 240, false}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) {
                             return std::string(info.param.subtype);
                         });

TEST_F(NetworkGraph, LowerFrameRateLetsFewerFramesThroughWithoutStopping)
{
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, -1), kVideoOk);
    ASSERT_TRUE(WaitFor([&] { return view.repaints.load() >= 10; }));
    EXPECT_EQ(capture.SetFrameRate(7.5), kVideoOk);
    EXPECT_NEAR(capture.GetFrameRate(), 7.5, 0.01);
    std::this_thread::sleep_for(300ms);
    const int before = view.repaints.load();
    std::this_thread::sleep_for(2s);
    const int frames = FramesAfter(before);
    EXPECT_GT(frames, 0);
    EXPECT_LT(frames, 30) << "about 15 frames expected in 2 s at 7.5 Hz, the stream sends 60";
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);
}

TEST_F(NetworkGraph, CameraThatDoesNotAnswerFailsTheScan)
{
    capture.SetRtspPort(UnusedPort());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(Failed(capture.BuildNetworkGraph("127.0.0.1", &view, false, -1)));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Failed to scan RTSP source"});
    EXPECT_EQ(capture.state(), CVMR_Capture::NoGraph);
    EXPECT_FALSE(capture.Graph());
}

// A file of the test, removed when the test ends, also when it fails.
struct ScratchFile {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("vexo-area-" + std::to_string(getpid()) + ".bmp");
    ~ScratchFile() { std::filesystem::remove(path); }
};

// The default box over the 320 x 240 raw medium covers the video-relative rectangle 0.33125,
// 0.3333 to 0.5, 0.5: on a 640 x 480 view the pixels 212..319 x 160..239. A red bitmap blended
// at 0.4 tints exactly those pixels of the grey scene.
TEST_F(NetworkGraph, OverlayCoversTheDefaultBoxOfA320By240Video)
{
    CChildView shown;
    shown.resize(640 + 2 * shown.frameWidth(), 480 + 2 * shown.frameWidth());
    shown.show();
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &shown, false, 2), kVideoOk);
    ScratchFile bitmap;
    capture.SetAreaBitmapPath(bitmap.path.string());
    EXPECT_TRUE(Failed(capture.ShowAreaOverlay(&shown, MeasurementBox{})));  // no bitmap yet

    QImage area(32, 32, QImage::Format_RGB32);
    area.fill(Qt::red);
    ASSERT_TRUE(area.save(QString::fromStdString(bitmap.path.string()), "BMP"));
    ASSERT_TRUE(WaitFor([&] { return shown.FramesPainted() >= 3; }));
    EXPECT_EQ(capture.ShowAreaOverlay(&shown, MeasurementBox{}), kVideoOk);
    const auto painted = shown.FramesPainted();
    ASSERT_TRUE(WaitFor([&] { return shown.FramesPainted() >= painted + 3; }));

    const QImage image = shown.grab(shown.contentsRect()).toImage();
    const auto tinted = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.red() - (c.green() + c.blue()) / 2 > 50;
    };
    for (const auto& [x, y] : {std::pair{212, 160}, {319, 160}, {212, 239}, {319, 239}, {266, 200}})
        EXPECT_TRUE(tinted(x, y)) << "inside at " << x << "," << y;
    for (const auto& [x, y] : {std::pair{210, 200}, {321, 200}, {266, 158}, {266, 241}, {100, 100}})
        EXPECT_FALSE(tinted(x, y)) << "outside at " << x << "," << y;
    EXPECT_TRUE(Boxes().empty());
}

class PreviewGraph : public ::testing::Test {
protected:
    void SetUp() override
    {
        capture.SetCaptureDeviceLister([] { return OneTestPatternCamera("VEXO test camera", "usb#vid_7a3e&pid_1004#0001#video99"); });
    }
    RecordingFrameServices frame;
    CountingView view;
    CVMR_Capture capture{frame};
    // The message boxes the capture asked for (it shows none itself), as the window shows them.
    std::vector<std::string>& Boxes()
    {
        for (std::string& text : capture.TakeMessages())
            frame.messages.push_back(std::move(text));
        return frame.messages;
    }
};

TEST_F(PreviewGraph, TestPatternDevicePlaysWithItsFormats)
{
    capture.BuildPreviewGraph("USB#VID_7A3E&PID_1004#0001#VIDEO99", &view, -1);  // found ignoring case
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);
    EXPECT_EQ(capture.FormatNames(),
              (std::vector<std::string>{"Video (320 x 240)", "Video (640 x 480)", "Mono video (320 x 240)"}));
    EXPECT_EQ(capture.VideoWidth(), 320);
    EXPECT_FALSE(capture.LocalExchangeFacts().hasExtensionUnit);  // the vendor part is upper case in the path asked for
    ASSERT_TRUE(WaitFor([&] { return view.repaints.load() >= 5; }));
    EXPECT_EQ(capture.GetCurrentImage().size(), QSize(320, 240));

    // The camera's units: input terminal 1, processing unit 2, extension unit 4 on node /dev/video99.
    capture.SetTopologyOpener([](const std::string&) -> std::unique_ptr<ITopology> {
        return std::make_unique<UvcTopology>(UvcFunction{"/dev/video99", "7a3e", "1004", {{2, 1}, {5, 2}, {6, 4}}});
    });
    capture.BuildPreviewGraph("usb#vid_7a3e&pid_1004#0001#video99", &view, 1);
    EXPECT_TRUE(capture.LocalExchangeFacts().hasExtensionUnit);
    EXPECT_EQ(capture.LocalExchangeFacts().extensionNode, 2);
    EXPECT_EQ(capture.LocalExchangeFacts().extensionUnitId, 4);
    EXPECT_EQ(capture.LocalExchangeFacts().extensionDeviceNode, "/dev/video99");
    LocalCaptureFacts facts = LocalCaptureFactsOf(capture);
    EXPECT_TRUE(facts.hasGraph && facts.hasExtensionUnit);
    EXPECT_EQ(facts.extensionDeviceNode, "/dev/video99");
    EXPECT_EQ(facts.extensionUnitId, 4);
    EXPECT_EQ(capture.VideoWidth(), 640);
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);

    // A camera whose path does not name the maker's USB camera keeps the flag (as specified)
    // but never the node of the one before: its requests would reach that camera.
    capture.BuildPreviewGraph("USB#VID_7A3E&PID_1004#0001#VIDEO99", &view, -1);
    EXPECT_TRUE(capture.LocalExchangeFacts().hasExtensionUnit);
    EXPECT_TRUE(capture.LocalExchangeFacts().extensionDeviceNode.empty());
}

TEST_F(PreviewGraph, Ieee1394CameraTakesTheAvcWayAlsoAfterTheUsbCamera)
{
    const std::string firewire = "1394#VEXO&KR910#2E5C000012345678#fw1";
    capture.SetTopologyOpener([](const std::string&) -> std::unique_ptr<ITopology> {
        return std::make_unique<UvcTopology>(UvcFunction{"/dev/video99", "7a3e", "1004", {{6, 4}}});
    });
    capture.BuildPreviewGraph("usb#vid_7a3e&pid_1004#0001#video99", &view, -1);
    ASSERT_TRUE(LocalCaptureFactsOf(capture).hasExtensionUnit);
    EXPECT_TRUE(capture.LocalExchangeFacts().avcDeviceNode.empty());

    capture.SetCaptureDeviceLister([&] { return OneTestPatternCamera("VEXO KR910", firewire); });
    capture.BuildPreviewGraph(firewire, &view, -1);
    ASSERT_EQ(capture.state(), CVMR_Capture::Running);
    EXPECT_EQ(capture.LocalExchangeFacts().avcDeviceNode, "/dev/fw1");
    const LocalCaptureFacts facts = LocalCaptureFactsOf(capture);
    EXPECT_TRUE(facts.hasGraph);
    EXPECT_FALSE(facts.hasExtensionUnit);  // the flag of the camera before does not send it the USB way
    EXPECT_EQ(facts.avcDeviceNode, "/dev/fw1");
}

TEST_F(PreviewGraph, AbsentDeviceEndsSilently)
{
    capture.BuildPreviewGraph("usb#vid_7a3e&pid_1004#0002#video98", &view, -1);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(capture.state(), CVMR_Capture::NoGraph);
    EXPECT_FALSE(capture.Source());
    EXPECT_EQ(view.repaints.load(), 0);
    EXPECT_FALSE(LocalCaptureFactsOf(capture).hasGraph);  // the local channel fails at once
}

}  // namespace
