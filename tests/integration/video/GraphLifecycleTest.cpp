// Graphs built and torn down many times give back everything they took: the pipeline itself is
// finalized, and the process's descriptors return to their count after a warm-up. Covers the
// network graph in each format, the preview graph, Stop/Play, and a camera that went away.
// Also: the bus of a running graph reaches the window's handler, and the state follows it.

#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "OffscreenApplication.h"
#include "ProcessResources.h"
#include "QtWaitFor.h"
#include "RecordingFrameServices.h"
#include "TestPatternCamera.h"

#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

using namespace std::chrono_literals;

// Open descriptors of the process, once the simulator in it has seen its clients go.
int SettledDescriptors()
{
    QTest::qWait(500);
    return OpenDescriptors();
}

// Tells when the object it watches is finalized.
class FinalizeWatch {
public:
    explicit FinalizeWatch(gpointer object) : object(object) { g_object_add_weak_pointer(G_OBJECT(object), &this->object); }
    ~FinalizeWatch()
    {
        if (object)
            g_object_remove_weak_pointer(G_OBJECT(object), &object);
    }
    bool Finalized() const { return object == nullptr; }

private:
    gpointer object;
};

class GraphLifecycle : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OffscreenApplication(); }

    void StartCamera()
    {
        VideoServerOptions options;
        options.address = "127.0.0.1";
        options.port = cameraPort;
        std::string error;
        camera = CamsimVideoServer::Start(options, &error);
        ASSERT_TRUE(camera) << error;
        cameraPort = camera->Port();
        capture.SetRtspPort(cameraPort);
    }

    // Builds with build, waits for frames, tears down, and checks the pipeline was finalized.
    void Cycle(const std::function<void()>& build, bool expectFrames = true)
    {
        build();
        ASSERT_TRUE(capture.Graph());
        FinalizeWatch pipeline(capture.Graph());
        if (expectFrames) {
            ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; })) << "no frames";
        }
        capture.TearDown();
        // Events of the graph still on their way to this thread are dropped, not kept.
        QTest::qWait(10);
        EXPECT_TRUE(pipeline.Finalized()) << "the torn-down pipeline is still referenced";
    }

    std::uint16_t cameraPort = 0;
    std::unique_ptr<CamsimVideoServer> camera;
    RecordingFrameServices frame;
    BlindView view;
    CVMR_Capture capture{frame};
    // The message boxes the capture asked for (it shows none itself), as the window shows them.
    std::vector<std::string>& Boxes()
    {
        for (std::string& text : capture.TakeMessages())
            frame.messages.push_back(std::move(text));
        return frame.messages;
    }
};

TEST_F(GraphLifecycle, EveryGraphIsFreedAndDescriptorsComeBack)
{
    StartCamera();
    capture.SetCaptureDeviceLister([] { return OneTestPatternCamera("VEXO test camera", "usb#vid_7a3e&pid_1004#1#v0"); });
    const auto network = [&](int format) {
        return [&, format] { capture.BuildNetworkGraph("127.0.0.1", &view, false, format); };
    };
    const auto preview = [&] { capture.BuildPreviewGraph("usb#vid_7a3e&pid_1004#1#v0", &view, -1); };

    // Warm-up: the first builds load plugins and open what GStreamer keeps for the process.
    for (int format = 0; format < 4; ++format)
        Cycle(network(format));
    Cycle(preview);
    const int descriptors = SettledDescriptors();

    for (int round = 0; round < 3; ++round) {
        for (int format = 0; format < 4; ++format)
            Cycle(network(format));
        Cycle(preview);
        // Stop/Play as the window does it: pause, stop, tear down.
        Cycle([&] {
            network(0)();
            capture.TogglePause();
            capture.StopGraph();
        }, false);
    }
    EXPECT_LE(SettledDescriptors(), descriptors) << "descriptors kept by torn-down graphs";
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(GraphLifecycle, CameraThatWentAwayLeavesNothingBehind)
{
    StartCamera();
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, 0), kVideoOk);
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; }));
    FinalizeWatch pipeline(capture.Graph());
    camera.reset();  // the camera goes off the network while it streams
    QTest::qWait(500);
    capture.TearDown();
    QTest::qWait(10);
    EXPECT_TRUE(pipeline.Finalized());
}

TEST_F(GraphLifecycle, ErrorOnTheBusReachesTheHandlerAndStopsTheGraph)
{
    StartCamera();
    std::vector<GraphEvent> events;
    capture.SetGraphEventHandler([&](const GraphEvent& event) { events.push_back(event); });
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, 0), kVideoOk);
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 1; }));

    // An element of the running graph fails on its streaming thread.
    GstElementRef decoder = AddRef(capture.Decoder());
    std::thread streaming([&] {
        GST_ELEMENT_ERROR(decoder.get(), STREAM, DECODE, ("Injected decoding failure"), ("from the test"));
        GST_ELEMENT_WARNING(decoder.get(), STREAM, DECODE, ("Injected warning"), (nullptr));
    });
    streaming.join();
    ASSERT_TRUE(WaitFor([&] { return events.size() >= 2; }));
    EXPECT_EQ(events[0].kind, GraphEvent::Kind::Error);
    EXPECT_EQ(events[0].source, "Video Decoder");
    EXPECT_EQ(events[0].text, "Injected decoding failure");
    EXPECT_EQ(events[1].kind, GraphEvent::Kind::Warning);
    EXPECT_EQ(capture.state(), CVMR_Capture::Stopped);
}

}  // namespace
