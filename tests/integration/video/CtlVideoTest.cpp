// vexo-ctl snapshot and record against the simulator's RTSP service on loopback; a recording
// killed with SIGKILL is still readable up to about its last second.

#include "CamsimVideoServer.h"
#include "RawSnapshot.h"
#include "ThermalScene.h"
#include "RecordedFile.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <QImage>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <set>
#include <fstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs vexo-ctl's snapshot and record commands as child processes against an RTSP server living in
// the test process, then reads the written files back. The server is started once for the suite on
// a port the system picks, and With adds that port to a command line. Each test gets an empty
// folder, removed afterwards with whatever was written there. The temperature scale is shared by
// server and tests, so a test that changes it must put it back to 0.
class CtlVideo : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // GStreamer has to be initialised in this process before any other use of it; what
        // vexo-ctl does in its own process does not count here.
        gst_init(nullptr, nullptr);
        VideoServerOptions options;
        options.address = "127.0.0.1";
        options.port = 0;
        // Asked through a function rather than copied once, so a test can change the scale while
        // the server runs; the atomic allows the read to come from another thread.
        options.temperatureScale = [] { return temperatureScale.load(); };
        server = CamsimVideoServer::Start(options).release();
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(server, nullptr);
        // The process id keeps test processes that run side by side out of each other's files.
        folder = std::filesystem::temp_directory_path() / ("vexo-ctl-video-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::vector<std::string> With(std::vector<std::string> arguments) const
    {
        arguments.push_back("--rtsp-port");
        arguments.push_back(std::to_string(server->Port()));
        return arguments;
    }
    std::string File(const char* name) const { return (folder / name).string(); }

    static CamsimVideoServer* server;
    static std::atomic<int> temperatureScale;
    std::filesystem::path folder;
};
CamsimVideoServer* CtlVideo::server = nullptr;
std::atomic<int> CtlVideo::temperatureScale{0};

std::optional<RawFrame> ReadRawFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadRawSnapshotPng(bytes);
}

TEST_F(CtlVideo, SnapshotOfIrRawKeepsTheCountsBesideThePicture)
{
    // The plain signal: the scene's luminance in both bytes of every count.
    temperatureScale = 0;
    const auto signal = RunProgram(VEXO_CTL_PATH, With({"snapshot", "127.0.0.1", File("ir.bmp"), "--format", "IR raw (320 x 240)"}));
    ASSERT_EQ(signal.exitStatus, 0) << signal.error;
    // The picture was asked for as ir.bmp, so the counts take the same name with .png, and the
    // program prints that path.
    EXPECT_NE(signal.output.find(File("ir.png")), std::string::npos) << signal.output;
    const auto plain = ReadRawFile(File("ir.png"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->width, 320);
    EXPECT_EQ(plain->height, 240);
    // A count with equal bytes is a multiple of 257: luminance 90 gives 0x5A5A, which is 23130 or
    // 90 * 257.
    EXPECT_TRUE(std::all_of(plain->counts.begin(), plain->counts.end(), [](std::uint16_t c) { return c % 257 == 0; }));

    // Temperatures in steps of 0.01 K: every count is one the scene's luminance stands for.
    temperatureScale = 2;
    const auto kelvin = RunProgram(VEXO_CTL_PATH, With({"snapshot", "127.0.0.1", File("t.png"), "--format", "IR raw (320 x 240)"}));
    // Put back before the first fatal check, which would otherwise leave the test with the scale
    // still at 2 for those that follow.
    temperatureScale = 0;
    ASSERT_EQ(kelvin.exitStatus, 0) << kelvin.error;
    // Here the picture itself is t.png, so the counts go to a name with -16bit added instead of
    // overwriting it.
    const auto frame = ReadRawFile(File("t-16bit.png"));
    ASSERT_TRUE(frame);
    // At most 256 counts are possible, one for each luminance; a luminance standing for 300 K
    // would give 30000. A count between two of them would mean the values were altered on the way.
    std::set<std::uint16_t> possible;
    for (int luma = 0; luma < 256; ++luma)
        possible.insert(static_cast<std::uint16_t>(std::lround(thermal_scene::LumaKelvin(luma) * 100)));
    EXPECT_TRUE(std::all_of(frame->counts.begin(), frame->counts.end(), [&](std::uint16_t c) { return possible.count(c) > 0; }));
    // Without a resource service the camera tells no scale: the file says the plain signal.
    EXPECT_EQ(frame->scale, TemperatureScale::Signal);
    // A picture of another format writes no counts.
    const auto h264 = RunProgram(VEXO_CTL_PATH, With({"snapshot", "127.0.0.1", File("h.bmp")}));
    ASSERT_EQ(h264.exitStatus, 0) << h264.error;
    EXPECT_FALSE(std::filesystem::exists(File("h.png")));
}

TEST_F(CtlVideo, SnapshotWritesTheBitmapOrAPngByTheExtension)
{
    const auto bmp = RunProgram(VEXO_CTL_PATH, With({"snapshot", "127.0.0.1", File("frame.bmp")}));
    ASSERT_EQ(bmp.exitStatus, 0) << bmp.error;
    // A 14-byte file header and a 40-byte info header, then three bytes a pixel: 921654 in all.
    // Rows of 1920 bytes are already a multiple of four, so no padding is added.
    EXPECT_EQ(std::filesystem::file_size(File("frame.bmp")), 54u + 640u * 480u * 3u);

    const auto png = RunProgram(VEXO_CTL_PATH, With({"snapshot", "127.0.0.1", File("ir.png"), "--format", "IR raw (320 x 240)"}));
    ASSERT_EQ(png.exitStatus, 0) << png.error;
    EXPECT_EQ(QImage(QString::fromStdString(File("ir.png"))).size(), QSize(320, 240));

    // Status 2 stands for a command line that is refused, 3 for a stream that does not offer what
    // was asked. With still appends the port, so the last case lacks only its file name.
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* said;
    } failures[] = {
        {{"snapshot", "127.0.0.1", File("frame.jpg")}, 2, ".bmp or .png"},
        {{"snapshot", "127.0.0.1", File("x.bmp"), "--format", "Thermal (1 x 1)"}, 3, "has no format"},
        {{"snapshot", "127.0.0.1"}, 2, "usage"},
    };
    for (const auto& failure : failures) {
        const auto result = RunProgram(VEXO_CTL_PATH, With(failure.arguments));
        EXPECT_EQ(result.exitStatus, failure.status) << failure.said;
        EXPECT_NE(result.error.find(failure.said), std::string::npos) << result.error;
    }
    EXPECT_FALSE(std::filesystem::exists(File("x.bmp")));
}

TEST_F(CtlVideo, RecordWritesTheStreamForItsSeconds)
{
    const auto result = RunProgram(VEXO_CTL_PATH, With({"record", "127.0.0.1", File("two.mkv"), "--seconds", "2"}));
    ASSERT_EQ(result.exitStatus, 0) << result.error;
    const FileContents contents = ReadBack(File("two.mkv"));
    EXPECT_TRUE(contents.complete);
    // The bounds are loose because the stream's start and end do not fall exactly on the two
    // seconds: 40 frames, and 1.4 to 2.6 seconds.
    EXPECT_GE(contents.frames, 40);
    EXPECT_NEAR(contents.seconds, 2.0, 0.6);
}

// An IR raw recording shows ordinary players its coloured picture track; --no-picture-track
// leaves the counts as the only video, which such players decode as grey.
TEST_F(CtlVideo, RecordOfIrRawShowsPlayersTheColouredTrackUnlessTurnedOff)
{
    struct Case {
        std::vector<std::string> extra;
        const char* decodedFormat;
    };
    const Case cases[] = {{{}, "I420"}, {{"--no-picture-track"}, "GRAY16_LE"}};
    for (const Case& c : cases) {
        // Both cases write the same ir.mkv, so the second would be refused without --force.
        std::vector<std::string> arguments = {"record", "127.0.0.1", File("ir.mkv"), "--seconds", "1", "--force",
                                              "--format", "IR raw (320 x 240)"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        const auto result = RunProgram(VEXO_CTL_PATH, With(arguments));
        ASSERT_EQ(result.exitStatus, 0) << result.error;
        const FileContents contents = ReadBack(File("ir.mkv"));
        EXPECT_TRUE(contents.complete) << c.decodedFormat;
        EXPECT_EQ(contents.format, c.decodedFormat);
    }
}

TEST_F(CtlVideo, RecordKeepsAnExistingFileUnlessForced)
{
    const std::string path = File("kept.mkv");
    const std::string earlier = "an earlier recording";
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // vexo-ctl looks at it.
    std::ofstream(path) << earlier;
    const auto kept = RunProgram(VEXO_CTL_PATH, With({"record", "127.0.0.1", path, "--seconds", "1"}));
    EXPECT_EQ(kept.exitStatus, 2);
    EXPECT_EQ(kept.error, "vexo-ctl: " + path + ": the file exists (--force replaces it)\n");
    EXPECT_EQ(std::filesystem::file_size(path), earlier.size()) << "left as it was";

    const auto forced = RunProgram(VEXO_CTL_PATH, With({"record", "127.0.0.1", path, "--seconds", "1", "--force"}));
    ASSERT_EQ(forced.exitStatus, 0) << forced.error;
    EXPECT_TRUE(ReadBack(path).complete);
}

// A stream that cannot be had is one line of vexo-ctl's own; GStreamer's account of it comes
// with --verbose.
TEST_F(CtlVideo, GStreamerLinesOnlyWithVerbose)
{
    // Port 1 is given here directly instead of through With, so the request misses the running
    // server and the stream cannot be had.
    const std::vector<std::string> snapshot{"snapshot", "127.0.0.1", File("none.bmp"), "--rtsp-port", "1"};
    const auto quiet = RunProgram(VEXO_CTL_PATH, snapshot);
    EXPECT_EQ(quiet.exitStatus, 3);
    // One newline means one line, its end included; the exit status is the same with and without
    // --verbose.
    EXPECT_EQ(std::count(quiet.error.begin(), quiet.error.end(), '\n'), 1) << quiet.error;
    EXPECT_EQ(quiet.error.find("GStreamer"), std::string::npos) << quiet.error;

    // The option belongs to the program as a whole and stands before the subcommand.
    std::vector<std::string> verbose{"--verbose"};
    verbose.insert(verbose.end(), snapshot.begin(), snapshot.end());
    const auto told = RunProgram(VEXO_CTL_PATH, verbose);
    EXPECT_EQ(told.exitStatus, 3);
    EXPECT_NE(told.error.find("GStreamer"), std::string::npos) << told.error;
}

TEST_F(CtlVideo, RecordingKilledMidWayPlaysUpToItsLastSecond)
{
    const std::string path = File("killed.mkv");
    // Started without waiting for it, and for 60 seconds, so that it is still recording when the
    // signal comes.
    ChildProcess recorder(VEXO_CTL_PATH, With({"record", "127.0.0.1", path, "--seconds", "60"}), File("out"), File("err"));
    // Until the recording has data, then four seconds more.
    const auto started = std::chrono::steady_clock::now();
    // The existence check must come first, since file_size throws for a missing file. The time
    // limit ends the loop if the recorder never writes anything.
    while (!std::filesystem::exists(path) || std::filesystem::file_size(path) < 1000) {
        ASSERT_LT(std::chrono::steady_clock::now() - started, 15s) << "no recording began";
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(4s);
    ::kill(recorder.Pid(), SIGKILL);
    // The file is read only after the process has been waited for, so nothing is still writing to
    // it.
    recorder.WaitForExit(5s);

    const FileContents contents = ReadBack(path);
    // SIGKILL cannot be caught, so the recorder gets no chance to finish the file, and
    // completeness is not asked for. Of the four seconds or more recorded, 2.5 must be readable,
    // which leaves room for data not yet written out.
    EXPECT_GE(contents.seconds, 2.5) << "frames: " << contents.frames;
    EXPECT_GE(contents.frames, 75);
}

}  // namespace
