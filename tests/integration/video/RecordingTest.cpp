// Recordings read back by GStreamer: the recording graph of a local camera (the test-pattern
// device) stopped at several moments, and the recording of a network camera's stream (coded
// stream kept; the 16-bit thermal picture kept without loss) while playing goes on, ended in
// every state of the graph and of the camera: each file finished by its writer, or none at all
// when no picture came.

#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "MatroskaFacts.h"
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
        capture.SetCaptureDeviceLister([] { return OneTestPatternCamera("VEXO test camera", "usb#vid_7a3e&pid_1004#1#v0"); });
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
    // The message boxes the capture asked for (it shows none itself), as the window shows them.
    std::vector<std::string>& Boxes()
    {
        for (std::string& text : capture.TakeMessages())
            frame.messages.push_back(std::move(text));
        return frame.messages;
    }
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
    EXPECT_TRUE(Boxes().empty());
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
    bool picture = false;       // IR raw: with the coloured picture track (the track players take)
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
    capture.SetPictureTrack(c.picture);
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
    EXPECT_EQ(contents.frameRate, "30/1") << "the stream's rate, not the 0/1 of the depayloaded stream";
    EXPECT_TRUE(ReadMatroskaFacts(path).Finished()) << "index, duration and segment size written";
    EXPECT_TRUE(Boxes().empty());
}

class NetworkRecordingEnd : public NetworkRecordingTest {
protected:
    void TearDown() override
    {
        server->SetStalled(false);
        NetworkRecordingTest::TearDown();
    }
    // Plays the camera's format and records until the file holds about `length` of it.
    std::string PlayAndRecord(std::int32_t format, std::chrono::milliseconds length)
    {
        capture.SetRtspPort(server->Port());
        EXPECT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, format), kVideoOk);
        EXPECT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; }));
        const std::string path = File("ending.mkv");
        EXPECT_TRUE(capture.StartNetworkRecording(path));
        EXPECT_TRUE(WaitFor([&] { return capture.NetworkRecordingHasBegun(); }));
        QTest::qWait(static_cast<int>(length.count()));
        return path;
    }
    static double SecondsOf(const std::function<void()>& work)
    {
        const auto start = std::chrono::steady_clock::now();
        work();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

// However the graph goes, the writer gets the recording's end while the camera still sends: the
// file is finished (index, duration, segment size) and the end takes a frame or two, not the
// time limit. The bound here is generous; bench_video_recording_end measures.
TEST_F(NetworkRecordingEnd, EveryWayTheGraphGoesFinishesTheFileAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(CVMR_Capture&)> end;
    };
    const Case cases[] = {
        {"stop recording", [](CVMR_Capture& c) { c.StopNetworkRecording(); }},
        {"stop the graph", [](CVMR_Capture& c) { c.StopGraph(); }},
        {"tear down", [](CVMR_Capture& c) { c.TearDown(); }},
        {"pause, then tear down",
         [](CVMR_Capture& c) {
             c.TogglePause();
             c.TearDown();
         }},
    };
    for (const Case& c : cases) {
        const std::string path = PlayAndRecord(0, 1000ms);
        const double seconds = SecondsOf([&] { c.end(capture); });
        EXPECT_FALSE(capture.IsRecording()) << c.name;
        EXPECT_LT(seconds, 2.0) << c.name;
        const MatroskaFacts facts = ReadMatroskaFacts(path);
        EXPECT_TRUE(facts.Finished()) << c.name << ": segment size " << facts.segmentSizeKnown << ", cues "
                                      << facts.hasCues << ", duration " << facts.durationSeconds;
        EXPECT_GE(facts.blocks, 20) << c.name;
        EXPECT_EQ(capture.LastRecordingEnding(), NetworkRecording::Ending::Complete) << c.name;
        capture.TearDown();
        std::filesystem::remove(path);
    }
}

// A camera that stopped sending: the file ends, finished, at the last frame that came.
TEST_F(NetworkRecordingEnd, CameraThatStoppedSendingLeavesAFinishedFile)
{
    const std::string path = PlayAndRecord(3, 1000ms);
    server->SetStalled(true);
    QTest::qWait(500);
    const double seconds = SecondsOf([&] { EXPECT_EQ(capture.StopNetworkRecording(), NetworkRecording::Ending::Complete); });
    EXPECT_LT(seconds, 2.0);
    const MatroskaFacts facts = ReadMatroskaFacts(path);
    EXPECT_TRUE(facts.Finished());
    EXPECT_GE(facts.blocks, 20);
    EXPECT_TRUE(ReadBack(path).complete);
}

// Started and stopped before a frame came: no file (a header alone is no recording).
TEST_F(NetworkRecordingEnd, RecordingStoppedBeforeItsFirstFrameLeavesNoFile)
{
    capture.SetRtspPort(server->Port());
    ASSERT_EQ(capture.BuildNetworkGraph("127.0.0.1", &view, false, 3), kVideoOk);
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; }));
    server->SetStalled(true);
    QTest::qWait(300);  // frames on their way have arrived
    const std::string path = File("empty.mkv");
    ASSERT_TRUE(capture.StartNetworkRecording(path));
    QTest::qWait(300);
    EXPECT_FALSE(capture.NetworkRecordingHasBegun());
    EXPECT_EQ(capture.StopNetworkRecording(), NetworkRecording::Ending::NoPicture);
    EXPECT_EQ(capture.LastRecordingEnding(), NetworkRecording::Ending::NoPicture);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(Boxes().empty());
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
                                           NetworkCase{3, "IrRaw", "GRAY16_LE"},
                                           NetworkCase{3, "IrRawWithPicture", "I420", true}),
                         [](const ::testing::TestParamInfo<NetworkCase>& info) { return std::string(info.param.name); });

}  // namespace
