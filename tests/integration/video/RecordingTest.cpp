// Recordings read back by GStreamer: the recording graph of a local camera (the test-pattern
// device) stopped at several moments, and the recording of a network camera's stream (coded
// stream kept; the 16-bit thermal picture kept without loss) while playing goes on.

#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "OffscreenApplication.h"
#include "QtWaitFor.h"
#include "RecordingFrameServices.h"
#include "RecordedFile.h"
#include "TestPatternCamera.h"

#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>

namespace {

using namespace std::chrono_literals;

class Recording : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OffscreenApplication(); }
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("vexo-recording-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        capture.listCaptureDevices = [] { return OneTestPatternCamera("VEXO test camera", "usb#vid_7a3e&pid_1004#1#v0"); };
    }
    void TearDown() override
    {
        capture.TearDown();
        std::filesystem::remove_all(folder);
    }
    std::string File(const char* name) const { return (folder / name).string(); }

    std::filesystem::path folder;
    RecordingFrameServices frame;
    BlindView view;
    CVMR_Capture capture{frame};
};

// Stop capture at several moments: each file is complete and holds what the camera sent.
TEST_F(Recording, LocalRecordingStoppedAtAnyMomentIsAComplete)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds length;
        int fewestFrames;
    };
    const Case cases[] = {{"right-after-start.avi", 0ms, 0}, {"mid-stream.avi", 1500ms, 20}};
    for (const Case& c : cases) {
        const std::string path = File(c.name);
        capture.BuildCaptureGraph("usb#vid_7a3e&pid_1004#1#v0", &view, -1, path);
        ASSERT_EQ(capture.state(), CVMR_Capture::Built) << c.name;
        EXPECT_EQ(capture.RecordingPath(), path);
        ASSERT_TRUE(capture.StartStream());
        QTest::qWait(static_cast<int>(c.length.count()));
        // Back to the preview, as Stop capture does: the recording graph goes, its file ends.
        capture.StopGraph();
        capture.BuildPreviewGraph("usb#vid_7a3e&pid_1004#1#v0", &view, -1);
        EXPECT_FALSE(capture.IsRecording());

        const FileContents contents = ReadBack(path);
        EXPECT_TRUE(contents.complete) << c.name;
        EXPECT_GE(contents.frames, c.fewestFrames) << c.name;
        if (c.length > 0ms) {
            EXPECT_NEAR(contents.seconds, c.length.count() / 1000.0, 0.6) << c.name;
        }
    }
    EXPECT_TRUE(frame.messages.empty());
}

TEST_F(Recording, TearDownWhileRecordingCompletesTheFileAndARunDoesNotEmptyIt)
{
    const std::string path = File("closed.avi");
    capture.BuildCaptureGraph("usb#vid_7a3e&pid_1004#1#v0", &view, -1, path);
    ASSERT_TRUE(capture.StartStream());
    QTest::qWait(800);
    // Pause and pause again (stop, then run): the file is completed at the stop and kept.
    ASSERT_TRUE(capture.TogglePause());
    ASSERT_TRUE(capture.TogglePause());
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);
    const FileContents afterRun = ReadBack(path);
    EXPECT_TRUE(afterRun.complete);
    EXPECT_GT(afterRun.frames, 5);
    capture.TearDown();
    EXPECT_EQ(ReadBack(path).frames, afterRun.frames);
}

class NetworkRecordingTest : public Recording {
protected:
    static void SetUpTestSuite()
    {
        Recording::SetUpTestSuite();
        VideoServerOptions options;
        options.address = "127.0.0.1";
        options.port = 0;
        server = CamsimVideoServer::Start(options).release();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    static CamsimVideoServer* server;
};
CamsimVideoServer* NetworkRecordingTest::server = nullptr;

struct NetworkCase {
    std::int32_t format;
    const char* name;
    const char* decodedFormat;  // what the file decodes to
};
class NetworkRecordingFormat : public NetworkRecordingTest, public ::testing::WithParamInterface<NetworkCase> {};

TEST_P(NetworkRecordingFormat, RecordsWhilePlayingGoesOn)
{
    const NetworkCase& c = GetParam();
    ASSERT_NE(server, nullptr);
    capture.SetRtspPort(server->Port());
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, c.format), kVideoOk);
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; }));
    const std::string path = File("network.mkv");
    ASSERT_TRUE(capture.StartNetworkRecording(path));
    QTest::qWait(2000);
    capture.StopNetworkRecording();
    EXPECT_FALSE(capture.IsRecording());

    const std::uint64_t frames = capture.FramesArrived();
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= frames + 10; })) << "playing stopped";
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);

    const FileContents contents = ReadBack(path);
    EXPECT_TRUE(contents.complete);
    EXPECT_GE(contents.frames, 25) << "two seconds at 30 Hz, from the first key frame";
    EXPECT_EQ(contents.format, c.decodedFormat);
    EXPECT_TRUE(frame.messages.empty());
}

// A disk that is full: the recording ends and says why; the picture goes on.
TEST_F(NetworkRecordingTest, FullDiskEndsTheRecordingAndPlayingGoesOn)
{
    ASSERT_NE(server, nullptr);
    std::vector<GraphEvent> events;
    capture.SetGraphEventHandler([&](const GraphEvent& event) { events.push_back(event); });
    capture.SetRtspPort(server->Port());
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, 3), kVideoOk);
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; }));
    ASSERT_TRUE(capture.StartNetworkRecording("/dev/full"));
    ASSERT_TRUE(WaitFor([&] { return !capture.IsRecording(); })) << "the recording goes on writing nowhere";
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().kind, GraphEvent::Kind::Error);
    EXPECT_NE(events.front().text.find("space"), std::string::npos) << events.front().text;
    const std::uint64_t frames = capture.FramesArrived();
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= frames + 10; })) << "the picture stopped";
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);
}

TEST_F(Recording, FullDiskEndsTheLocalRecordingAndThePreviewGoesOn)
{
    capture.BuildCaptureGraph("usb#vid_7a3e&pid_1004#1#v0", &view, -1, "/dev/full");
    ASSERT_TRUE(capture.StartStream());
    ASSERT_TRUE(WaitFor([&] { return !capture.IsRecording(); }));
    const std::uint64_t frames = capture.FramesArrived();
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= frames + 10; })) << "the preview stopped";
    EXPECT_EQ(capture.state(), CVMR_Capture::Running);
}

INSTANTIATE_TEST_SUITE_P(SimulatorMedia, NetworkRecordingFormat,
                         ::testing::Values(NetworkCase{0, "H264", "I420"}, NetworkCase{1, "Mpeg4", "I420"},
                                           NetworkCase{3, "IrRaw", "GRAY16_LE"}),
                         [](const ::testing::TestParamInfo<NetworkCase>& info) { return std::string(info.param.name); });

}  // namespace
