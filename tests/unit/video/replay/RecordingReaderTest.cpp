// Recordings of counts read back without a camera: a file written with the encoder's settings of
// today (every frame a key frame) and one written as recordings were made before the facts track
// and those settings (a key frame every 12 frames, counts only) both open, read frame after frame
// and by seeks in any order (and in order on several decoders at once) to the very counts
// written; the older file reads as a plain signal.
#include "CountsEncoder.h"
#include "RecordingReader.h"

#include <gst/app/gstappsrc.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr int kFrames = 40;
constexpr int kRate = 30;

// Frame number's counts: each frame different, with a few counts of noise.
std::vector<std::uint16_t> Counts(int number)
{
    std::vector<std::uint16_t> counts;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            counts.push_back(static_cast<std::uint16_t>(20000 + 37 * number + 11 * x + 7 * y + (x * y + number) % 9));
    return counts;
}

// Today's settings; those before (a key frame every 12 frames); one key frame only (a file of
// another maker's, read by one decoder in order, not by several).
enum class Encoding { Today, Before, OneKeyFrame };

// Writes kFrames frames of 16-bit grey through the FFV1 encoder into Matroska, as the recording
// does (or did, before the facts track and the encoder's settings).
bool WriteRecording(const std::string& path, Encoding encoding)
{
    const std::string line = "appsrc name=source format=time caps=video/x-raw,format=GRAY16_LE,width=" +
                             std::to_string(kWidth) + ",height=" + std::to_string(kHeight) + ",framerate=30/1 ! " +
                             kCountsEncoderFactory + " name=encoder ! matroskamux ! filesink location=" + path;
    GstElement* pipeline = gst_parse_launch(line.c_str(), nullptr);
    if (!pipeline)
        return false;
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "source");
    GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), "encoder");
    if (encoding == Encoding::Today)
        ConfigureCountsEncoder(encoder);
    if (encoding == Encoding::OneKeyFrame)
        g_object_set(encoder, "gop-size", 1000, nullptr);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    for (int number = 0; number < kFrames; ++number) {
        const std::vector<std::uint16_t> counts = Counts(number);
        GstBuffer* buffer = gst_buffer_new_memdup(counts.data(), counts.size() * sizeof(std::uint16_t));
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(number, GST_SECOND, kRate);
        GST_BUFFER_DURATION(buffer) = GST_SECOND / kRate;
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(source));
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool written = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_object_unref(encoder);
    gst_object_unref(source);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return written;
}

class RecordingFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        gst_init(nullptr, nullptr);
        folder = std::filesystem::temp_directory_path() / ("vexo-reader-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }
    static inline std::filesystem::path folder;
};

struct Case {
    const char* name;
    Encoding encoding;
};
constexpr Case kCases[] = {
    {"today", Encoding::Today}, {"before", Encoding::Before}, {"one-key-frame", Encoding::OneKeyFrame}};

TEST_F(RecordingFiles, CountsOnlyRecordingsReadBackBitForBitInOrderAndBySeeks)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / (std::string(c.name) + ".mkv")).string();
        ASSERT_TRUE(WriteRecording(path, c.encoding));
        RecordingReader::Opened opened = RecordingReader::Open(path);
        ASSERT_TRUE(opened.reader) << opened.message;
        RecordingReader& reader = *opened.reader;
        EXPECT_EQ(reader.FrameCount(), kFrames);
        EXPECT_TRUE(reader.ReadToTheEnd());
        // No facts track: the counts are a plain signal, with no time of day.
        EXPECT_FALSE(reader.HasFacts());

        for (int number = 0; number < kFrames; ++number) {
            const std::optional<RecordedFrame> frame = reader.Next();
            ASSERT_TRUE(frame) << number;
            EXPECT_EQ(frame->index, number);
            // Matroska keeps times in milliseconds.
            EXPECT_NEAR(static_cast<double>(frame->timeNs), number * 1e9 / kRate, 0.5e6) << number;
            EXPECT_EQ(frame->width, kWidth);
            EXPECT_EQ(frame->height, kHeight);
            EXPECT_FALSE(frame->facts) << number;
            EXPECT_EQ(frame->Scale(), TemperatureScale::Signal);
            EXPECT_FALSE(frame->CaptureUtcMs());
            EXPECT_EQ(frame->counts, Counts(number)) << number;
        }
        EXPECT_FALSE(reader.Next());

        // Back and forth, onto frames between key frames and right after one (the older file has
        // a key frame every 12 frames), and steps on after a seek.
        for (int number : {25, 3, 39, 13, 12, 0, 37, 11, 30}) {
            const std::optional<RecordedFrame> frame = reader.Frame(number);
            ASSERT_TRUE(frame) << number;
            EXPECT_EQ(frame->index, number);
            EXPECT_EQ(frame->counts, Counts(number)) << number;
        }
        const std::optional<RecordedFrame> next = reader.Next();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->index, 31);
        EXPECT_EQ(next->counts, Counts(31));
    }
}

// Reading in order on several decoders at once (runs of frames from key frames, each decoder its
// own): the whole file, a range that starts and ends between key frames, and one cut short by
// its reader, each frame in turn and bit for bit; stepping on afterwards is not disturbed.
TEST_F(RecordingFiles, ReadingInOrderGivesEveryFrameOfTheRangeInTurn)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = (folder / (std::string(c.name) + "-in-order.mkv")).string();
        ASSERT_TRUE(WriteRecording(path, c.encoding));
        RecordingReader::Opened opened = RecordingReader::Open(path);
        ASSERT_TRUE(opened.reader) << opened.message;
        RecordingReader& reader = *opened.reader;
        ASSERT_TRUE(reader.Frame(4));
        struct Range {
            int first;
            int last;
            int stopAfter;  // frames taken before the reader says stop; -1: all
        };
        for (const Range range : {Range{0, kFrames - 1, -1}, Range{13, 30, -1}, Range{-5, 500, -1}, Range{5, 35, 7}}) {
            std::vector<int> read;
            const bool whole = reader.ReadInOrder(range.first, range.last, [&](const RecordedFrame& frame) {
                read.push_back(frame.index);
                EXPECT_EQ(frame.counts, Counts(frame.index)) << frame.index;
                return static_cast<int>(read.size()) != range.stopAfter;
            });
            const int first = std::max(range.first, 0);
            const int last = range.stopAfter < 0 ? std::min(range.last, kFrames - 1) : first + range.stopAfter - 1;
            std::vector<int> expected;
            for (int index = first; index <= last; ++index)
                expected.push_back(index);
            EXPECT_EQ(read, expected) << range.first << "-" << range.last;
            EXPECT_EQ(whole, range.stopAfter < 0);
        }
        const std::optional<RecordedFrame> next = reader.Next();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->index, 5);
        EXPECT_EQ(next->counts, Counts(5));
    }
}

}  // namespace
