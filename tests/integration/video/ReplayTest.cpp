// Recordings of the simulator's IR raw stream read back: the counts are the ones the camera sent
// (bit for bit, against a lossless snapshot of the same still scene), the temperature at the
// warm blob is the one the simulator reports, seeks and steps land on their frames, exports read
// back to the same temperatures, a recording killed mid-way opens, and files that are no such
// recording are refused with a clear message.

#include "RecordingReader.h"
#include "RawSnapshot.h"
#include "StillSceneCamera.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <tiffio.h>

#include <signal.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace std::chrono_literals;

// Recording and snapshot are both asked for this format, so their counts can be compared directly;
// its 320 and 240 come back as plain numbers in the export test.
constexpr const char* kIrRaw = "IR raw (320 x 240)";

// Rows of the still scene that are the same in every frame: below the time stamp (the top
// 16 scene rows, 8 of the stream) and above the frame counter at the bottom.
constexpr int kFirstStillRow = 12;
// With 240 rows, 240 - 12 - 40 leaves rows 12 to 199 to compare.
constexpr int kBottomRowsLeftOut = 40;

// A file that cannot be opened gives an empty vector and no error, so it shows up only in what the
// caller checks next.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary that closes at the end of the statement, so the bytes are written out
// before the caller opens the file.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

class Replay : public ::testing::Test {
protected:
    // Runs once for the suite, because recording takes seconds of real time. The program results
    // are only stored here; SetUp checks them for each test.
    static void SetUpTestSuite()
    {
        camera = new StillSceneCamera;
        folder = new TemporaryFolder;
        // The table has to be on before anything is recorded: the tests expect counts in steps of
        // 0.01 K, which is what SetTable(true) selects.
        if (!camera->Ready() || !camera->SetTable(true))
            return;
        // The recording, and a lossless snapshot of the same scene to compare it with.
        recorded = RunProgram(VEXO_CTL_PATH, Video({"record", camera->Address(), File("ir.mkv"), "--seconds", "3",
                                                    "--format", kIrRaw}),
                              30s);
        snapshot = RunProgram(VEXO_CTL_PATH, Video({"snapshot", camera->Address(), File("still.png"), "--format", kIrRaw}),
                              30s);
    }
    static void TearDownTestSuite()
    {
        delete folder;
        delete camera;
    }
    // A fatal failure here keeps the test body from running, so the tests can rely on a ready
    // camera, ir.mkv and the snapshot.
    void SetUp() override
    {
        ASSERT_TRUE(camera->Ready()) << camera->Errors();
        ASSERT_EQ(recorded.exitStatus, 0) << recorded.error;
        ASSERT_EQ(snapshot.exitStatus, 0) << snapshot.error;
    }

    // The simulator is started with RTSP port 0 and reports the port it got, so commands that talk
    // to the camera must be given it. Exports work on a file and do without.
    static std::vector<std::string> Video(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"--rtsp-port", camera->RtspPort()});
        return arguments;
    }
    static std::string File(const std::string& name) { return folder->File(name); }
    static std::unique_ptr<RecordingReader> OpenRecording(const std::string& path)
    {
        RecordingReader::Opened opened = RecordingReader::Open(path);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        // Callers therefore assert on the returned pointer themselves.
        EXPECT_TRUE(opened.reader) << opened.message;
        return std::move(opened.reader);
    }

    // Static because googletest makes a new fixture object for each test, while the camera and the
    // recording are shared by all of them.
    static StillSceneCamera* camera;
    static TemporaryFolder* folder;
    static ProgramResult recorded;
    static ProgramResult snapshot;
};
StillSceneCamera* Replay::camera = nullptr;
TemporaryFolder* Replay::folder = nullptr;
ProgramResult Replay::recorded;
ProgramResult Replay::snapshot;

TEST_F(Replay, FramesHoldTheCountsTheCameraSentAndTheFactsToReadThem)
{
    // The snapshot was requested as still.png; the 16-bit counts are read from still-16bit.png
    // beside it.
    const std::optional<RawFrame> sent = ReadRawSnapshotPng(FileBytes(File("still-16bit.png")));
    ASSERT_TRUE(sent);
    const std::unique_ptr<RecordingReader> reader = OpenRecording(File("ir.mkv"));
    ASSERT_TRUE(reader);
    EXPECT_TRUE(reader->ReadToTheEnd());
    EXPECT_TRUE(reader->HasFacts());
    // Three seconds would be about 90 frames; 60 leaves room for a slow start.
    EXPECT_GE(reader->FrameCount(), 60) << "three seconds at 30 Hz";
    int compared = 0;
    while (std::optional<RecordedFrame> frame = reader->Next()) {
        // The sizes must agree before the comparison below, which uses one offset and length for
        // both buffers.
        ASSERT_EQ(frame->width, sent->width);
        ASSERT_EQ(frame->height, sent->height);
        ASSERT_TRUE(frame->facts) << frame->index;
        EXPECT_EQ(frame->facts->scale, TemperatureScale::CentiKelvin);
        EXPECT_EQ(frame->facts->address, camera->Address());
        EXPECT_FALSE(frame->facts->productName.empty());
        // Bit for bit: the recording is lossless.
        const std::size_t first = static_cast<std::size_t>(kFirstStillRow) * frame->width;
        // For 320 x 240 this is 188 rows of 320, or 60160 counts; at two bytes each, memcmp looks
        // at 120320 bytes starting at count 3840.
        const std::size_t count = static_cast<std::size_t>(frame->height - kFirstStillRow - kBottomRowsLeftOut) * frame->width;
        ASSERT_EQ(std::memcmp(&frame->counts[first], &sent->counts[first], count * 2), 0) << "frame " << frame->index;
        const std::optional<double> kelvin =
            CountToKelvin(frame->Plane().At(camera->BlobX(), camera->BlobY()), frame->Scale());
        ASSERT_TRUE(kelvin);
        // Rounding to steps of 0.01 K is off by at most 0.005 K; the remaining 0.001 allows for
        // floating point.
        EXPECT_NEAR(*kelvin, camera->BlobKelvin(), 0.006);
        ++compared;
    }
    // Stepping with Next() from a newly opened reader must deliver as many frames as FrameCount()
    // promises.
    EXPECT_EQ(compared, reader->FrameCount());
}

TEST_F(Replay, SeeksAndStepsLandOnTheirFrames)
{
    const std::unique_ptr<RecordingReader> reader = OpenRecording(File("ir.mkv"));
    ASSERT_TRUE(reader);
    const std::vector<std::int64_t>& times = reader->FrameTimes();
    // Strictly rising times, so no two frames share one and a time can identify a single frame.
    for (std::size_t i = 1; i < times.size(); ++i)
        ASSERT_GT(times[i], times[i - 1]);
    EXPECT_NEAR(static_cast<double>(times.back() - times.front()) / 1e9, 3.0, 0.7);
    struct Move {
        const char* name;
        std::function<std::optional<RecordedFrame>()> go;
        int lands;
    };
    const int last = reader->FrameCount() - 1;
    // The moves run in this order on one reader, and the steps depend on it: Next() gives 31 only
    // because Frame(30) came just before. The time lookup asks for 1 ms after frame 40, which is
    // still frame 40 because frames are about 33 ms apart.
    const Move moves[] = {
        {"seek forward", [&] { return reader->Frame(30); }, 30},
        {"step", [&] { return reader->Next(); }, 31},
        {"step back", [&] { return reader->Frame(30); }, 30},
        {"seek back", [&] { return reader->Frame(2); }, 2},
        {"by time", [&] { return reader->Frame(reader->FrameAtTime(times[40] - times[0] + 1'000'000)); }, 40},
        {"last", [&] { return reader->Frame(last); }, last},
    };
    for (const Move& move : moves) {
        const std::optional<RecordedFrame> frame = move.go();
        ASSERT_TRUE(frame) << move.name;
        EXPECT_EQ(frame->index, move.lands) << move.name;
        // A frame's own time counts from the first frame, whereas FrameTimes() may start
        // elsewhere, hence the subtraction.
        EXPECT_EQ(frame->timeNs, times[move.lands] - times[0]) << move.name;
        ASSERT_TRUE(frame->CaptureUtcMs()) << move.name;
    }
    // Relies on "last" being the final move, which leaves the reader at the end.
    EXPECT_FALSE(reader->Next()) << "nothing after the last frame";
    EXPECT_FALSE(reader->Frame(last + 1));
}

// Returns the pixels row by row, so (x, y) is at y * width + x. Nothing is returned when the file
// does not open, and the description stays untouched when the tag is absent.
std::optional<std::vector<float>> TiffFloats(const std::string& path, std::string& description)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (!tiff)
        return std::nullopt;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    // libtiff owns this text and frees it in TIFFClose, so it is copied into the description
    // before closing.
    char* text = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    if (TIFFGetField(tiff, TIFFTAG_IMAGEDESCRIPTION, &text))
        description = text;
    // Each scanline is read straight into its row, which presumes one 32-bit float per pixel.
    std::vector<float> values(static_cast<std::size_t>(width) * height);
    for (std::uint32_t y = 0; y < height; ++y)
        TIFFReadScanline(tiff, &values[static_cast<std::size_t>(y) * width], y, 0);
    TIFFClose(tiff);
    return values;
}

// Splits at every comma without regard to quotes. A missing file gives no rows, so callers check
// the row count before indexing.
std::vector<std::vector<std::string>> CsvCells(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        rows.emplace_back();
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');)
            rows.back().push_back(cell);
    }
    return rows;
}

TEST_F(Replay, ExportsReadBackToTheSameTemperatures)
{
    // The float and CSV exports are compared in degrees Celsius, the camera's figure being in
    // kelvin.
    const double blob = camera->BlobKelvin() - 273.15;
    const std::string out = File("export");
    for (const char* format : {"tiff-float", "csv", "tiff16", "png16"}) {
        const auto result = RunProgram(VEXO_CTL_PATH, {"export", File("ir.mkv"), "--to", out + "/" + format, "--format",
                                                       format, "--frames", "2-4"},
                                       60s);
        ASSERT_EQ(result.exitStatus, 0) << format << ": " << result.error;
        // The range includes both ends: 2-4 is frames 2, 3 and 4, with one line of output for
        // each.
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 3) << result.output;
    }
    for (int index = 2; index <= 4; ++index) {
        // The fixed zeros suit one-digit indexes only: 2 becomes frame-000002.
        const std::string name = "frame-00000" + std::to_string(index);
        std::string description;
        const auto values = TiffFloats(out + "/tiff-float/" + name + ".tiff", description);
        ASSERT_TRUE(values);
        EXPECT_NEAR((*values)[camera->BlobY() * 320 + camera->BlobX()], blob, 0.006);
        EXPECT_NE(description.find("scale=0.01 K"), std::string::npos) << description;
        const auto cells = CsvCells(out + "/csv/" + name + ".csv");
        ASSERT_EQ(cells.size(), 240u);
        ASSERT_EQ(cells[camera->BlobY()].size(), 320u);
        EXPECT_NEAR(std::stod(cells[camera->BlobY()][camera->BlobX()]), blob, 0.006);
        const std::optional<RawFrame> png = ReadRawSnapshotPng(FileBytes(out + "/png16/" + name + ".png"));
        ASSERT_TRUE(png);
        EXPECT_EQ(png->scale, TemperatureScale::CentiKelvin);
        EXPECT_TRUE(std::filesystem::exists(out + "/tiff16/" + name + ".tiff"));
    }
    // Regions over time: one line per frame and region, the box's maximum the blob's temperature.
    const std::string box = std::to_string(camera->BlobX() - 20) + "," + std::to_string(camera->BlobY() - 20) + ",40,40";
    // The box is 40 pixels wide and high and starts 20 left of and 20 above the blob, which puts
    // the blob in its middle: a blob at 100,80 would give 80,60,40,40.
    const auto regions = RunProgram(VEXO_CTL_PATH, {"export", File("ir.mkv"), "--to", out + "/regions", "--format", "csv",
                                                    "--time", "0-0.5", "--box", box},
                                    60s);
    ASSERT_EQ(regions.exitStatus, 0) << regions.error;
    const auto lines = CsvCells(out + "/regions/regions.csv");
    // Half a second at 30 Hz is about 15 frames, plus the heading line; 14 tolerates a few frames
    // fewer.
    ASSERT_GE(lines.size(), 14u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"frame", "time_s", "region", "unit", "minimum", "maximum", "average"}));
    // Starts at 1 to pass over the heading; cell 5 is the maximum.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        ASSERT_EQ(lines[i].size(), 7u);
        EXPECT_EQ(lines[i][2], "Bx1");
        EXPECT_NEAR(std::stod(lines[i][5]), blob, 0.006);
    }
}

TEST_F(Replay, RecordingKilledMidWayOpensUpToItsLastFrame)
{
    const std::string path = File("killed.mkv");
    // Sixty seconds is far longer than the test waits, so the recorder is still writing when it is
    // killed.
    ChildProcess recorder(VEXO_CTL_PATH, Video({"record", camera->Address(), path, "--seconds", "60", "--format", kIrRaw}),
                          File("kill-out"), File("kill-err"));
    const auto started = std::chrono::steady_clock::now();
    // The existence check comes first because file_size throws for a missing file. Waiting for
    // 100,000 bytes shows that recording is under way, however long the start took.
    while (!std::filesystem::exists(path) || std::filesystem::file_size(path) < 100'000) {
        ASSERT_LT(std::chrono::steady_clock::now() - started, 30s) << "no recording began: " << ReadFile(File("kill-err"));
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(3s);
    ::kill(recorder.Pid(), SIGKILL);
    // SIGKILL cannot be caught, so the recorder gets no chance to finish the file. Waiting for its
    // exit ensures nothing is written while the file is read.
    recorder.WaitForExit(5s);

    const std::unique_ptr<RecordingReader> reader = OpenRecording(path);
    ASSERT_TRUE(reader);
    // The three seconds of sleep alone are about 90 frames; half of them is enough, as the latest
    // may not have reached the file.
    EXPECT_GE(reader->FrameCount(), 45);
    // The count alone does not show that the final frame is whole, so it is fetched too.
    const std::optional<RecordedFrame> last = reader->Frame(reader->FrameCount() - 1);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Scale(), TemperatureScale::CentiKelvin);
}

TEST_F(Replay, FilesThatAreNoRecordingOfCountsAreRefusedSayingWhy)
{
    const std::vector<std::uint8_t> recording = FileBytes(File("ir.mkv"));
    WriteBytes(File("text.mkv"), std::vector<std::uint8_t>{'h', 'e', 'l', 'l', 'o', '\n'});
    WriteBytes(File("empty.mkv"), {});
    // 300 bytes are enough to be recognised as Matroska but end before the first whole frame,
    // which separates NoFrames from NotRecording.
    WriteBytes(File("header-only.mkv"), std::vector<std::uint8_t>(recording.begin(), recording.begin() + 300));
    WriteBytes(File("half.mkv"), std::vector<std::uint8_t>(recording.begin(), recording.begin() + recording.size() / 2));
    // Recorded without --format, which gives H.264 rather than raw counts: a valid recording of
    // the wrong kind.
    ASSERT_EQ(RunProgram(VEXO_CTL_PATH, Video({"record", camera->Address(), File("h264.mkv"), "--seconds", "1"}), 30s).exitStatus, 0);
    struct Case {
        const char* file;
        RecordingProblem problem;
        const char* says;
    };
    // missing.mkv is deliberately never written. The last column is a part of the message, which
    // must also name the file.
    const Case cases[] = {
        {"missing.mkv", RecordingProblem::CannotRead, "cannot be read"},
        {"text.mkv", RecordingProblem::NotRecording, "not a Matroska recording"},
        {"empty.mkv", RecordingProblem::NotRecording, "not a Matroska recording"},
        {"header-only.mkv", RecordingProblem::NoFrames, "no whole frame"},
        {"h264.mkv", RecordingProblem::OtherFormat, "holds H.264 video"},
    };
    for (const Case& c : cases) {
        const RecordingReader::Opened opened = RecordingReader::Open(File(c.file));
        EXPECT_FALSE(opened.reader) << c.file;
        EXPECT_EQ(opened.problem, c.problem) << c.file << ": " << opened.message;
        EXPECT_NE(opened.message.find(c.says), std::string::npos) << opened.message;
        EXPECT_NE(opened.message.find(c.file), std::string::npos) << opened.message;
    }
    // Cut in the middle: the frames before the cut.
    const std::unique_ptr<RecordingReader> half = OpenRecording(File("half.mkv"));
    ASSERT_TRUE(half);
    // Half of a three-second file should hold around 45 frames, so more than 10 is a cautious
    // bound.
    EXPECT_GT(half->FrameCount(), 10);
    EXPECT_TRUE(half->Frame(half->FrameCount() - 1));

    // vexo-ctl says the same and exits with 3; a bad command line with 2, --help with 0.
    const auto refused = RunProgram(VEXO_CTL_PATH, {"export", File("text.mkv"), "--to", File("x"), "--format", "csv"});
    EXPECT_EQ(refused.exitStatus, 3);
    EXPECT_NE(refused.error.find("not a Matroska recording"), std::string::npos) << refused.error;
    // A refused input must not leave an output folder behind.
    EXPECT_FALSE(std::filesystem::exists(File("x")));
    EXPECT_EQ(RunProgram(VEXO_CTL_PATH, {"export", File("ir.mkv"), "--format", "bmp"}).exitStatus, 2);
    const auto help = RunProgram(VEXO_CTL_PATH, {"export", "--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_NE(help.output.find("usage: vexo-ctl export FILE"), std::string::npos) << help.output;
}

}  // namespace
