// Replay and export speed of a recording of counts: a 640 x 480, 30 Hz IR raw recording of a
// synthetic thermal scene (gradient, a moving warm blob, sensor noise of a few counts) made with
// the recording's own encoder and settings (FFV1 in Matroska, CountsEncoder.h), then read back
// frame after frame with the thermal view's work on each frame (histogram, gain range, extremes),
// read in order on all cores with the same work (as region statistics over a file and exports
// read it), seeked into, and exported in each format. Beside the replay it prints its parts:
// decoding alone and the thermal view's work alone. Prints the figures; the goal is reading at
// 8x real time or faster (a 10-minute file scanned in about a minute). Not part of the test suite.
//
// Where the goal stands (two-core development machine): FFV1 decoding of this scene costs about
// 12.5 ms of processor time a 640x480 frame (16-bit samples always go through its range coder;
// slices, context model, coder table, CRCs and key frames change it by a few percent at most), so
// two cores decode at most about 150 frames/s, 5x real time; 8x needs a third core or more (the
// in-order read uses up to four) or a codec that decodes 16-bit grey faster and that Matroska and
// GStreamer's plugin sets carry, of which none was found (FFV1 is the only compressed lossless
// 16-bit grey one the muxer takes). The thermal view's work is about 0.3 ms a frame of it.
//
// Usage: bench_video_replay [SECONDS] [--as-before]
//   SECONDS: of recording (default 20); --as-before: the encoder's defaults, as recordings were
//   made before CountsEncoder.h (a key frame every 12 frames), to compare seeks and sizes.
#include "CountsEncoder.h"
#include "RecordingExport.h"
#include "RecordingReader.h"
#include "ThermalMapping.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRate = 30;

double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// One frame of the scene in steps of 0.01 K (about 15 to 40 degrees Celsius).
void DrawFrame(std::vector<std::uint16_t>& counts, int number, std::mt19937& noise)
{
    std::uniform_int_distribution<int> jitter(-4, 4);
    const double blobX = kWidth / 2 + 150 * std::cos(number / 30.0);
    const double blobY = kHeight / 2 + 100 * std::sin(number / 30.0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double distance = std::hypot(x - blobX, y - blobY);
            const double kelvin = 288.15 + 5.0 * y / kHeight + 20.0 * std::exp(-distance * distance / 1800.0);
            counts[static_cast<std::size_t>(y) * kWidth + x] = static_cast<std::uint16_t>(kelvin * 100 + jitter(noise));
        }
}

bool MakeRecording(const std::string& path, int frames, bool asBefore)
{
    const std::string line = "appsrc name=scene format=time caps=video/x-raw,format=GRAY16_LE,width=640,height=480,"
                             "framerate=30/1 ! " + std::string(kCountsEncoderFactory) +
                             " name=encoder ! matroskamux ! filesink location=" + path;
    GstElement* pipeline = gst_parse_launch(line.c_str(), nullptr);
    if (!pipeline)
        return false;
    GstElement* scene = gst_bin_get_by_name(GST_BIN(pipeline), "scene");
    GstElement* encoder = gst_bin_get_by_name(GST_BIN(pipeline), "encoder");
    if (!asBefore)
        ConfigureCountsEncoder(encoder);
    gst_object_unref(encoder);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::vector<std::uint16_t> counts(static_cast<std::size_t>(kWidth) * kHeight);
    std::mt19937 noise(7);
    for (int i = 0; i < frames; ++i) {
        DrawFrame(counts, i, noise);
        GstBuffer* buffer = gst_buffer_new_memdup(counts.data(), counts.size() * 2);
        GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(i, GST_SECOND, kRate);
        GST_BUFFER_DURATION(buffer) = GST_SECOND / kRate;
        gst_app_src_push_buffer(GST_APP_SRC(scene), buffer);
    }
    gst_app_src_end_of_stream(GST_APP_SRC(scene));
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end = gst_bus_timed_pop_filtered(bus, 600 * GST_SECOND,
                                                 static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool made = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end)
        gst_message_unref(end);
    gst_object_unref(bus);
    gst_object_unref(scene);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return made;
}

// The thermal view's work on one frame; what it found, so that the work is not left out.
std::uint64_t ThermalWork(const RecordedFrame& frame, CountHistogram& histogram)
{
    FillHistogram(histogram, frame.counts.data(), frame.width, frame.height, frame.width * 2);
    const GainRange range = PercentileRange(histogram);
    std::uint64_t found = static_cast<std::uint64_t>(range.high);
    if (const auto extremes = FindExtremes(frame.counts.data(), frame.width, frame.height, frame.width * 2))
        found += extremes->hottest.count;
    return found;
}

std::unique_ptr<RecordingReader> OpenOrSay(const std::string& path)
{
    RecordingReader::Opened opened = RecordingReader::Open(path);
    if (!opened.reader)
        std::fprintf(stderr, "%s\n", opened.message.c_str());
    return std::move(opened.reader);
}

void PrintRate(const char* what, int frames, double seconds)
{
    std::printf("%s: %d frames in %.2f s = %.1f frames/s = %.1fx real time\n", what, frames, seconds,
                frames / seconds, frames / seconds / kRate);
}

}  // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const bool asBefore = argc > 2 && std::string(argv[2]) == "--as-before";
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vexo-replay-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "scene.mkv").string();
    if (!MakeRecording(path, seconds * kRate, asBefore)) {
        std::fprintf(stderr, "the recording cannot be made\n");
        return 1;
    }
    const double rawMb = static_cast<double>(seconds) * kRate * kWidth * kHeight * 2 / 1e6;
    std::printf("recording%s: %d s of 640x480 at 30 Hz, %.1f MB (raw counts %.1f MB, %.0f%%)\n",
                asBefore ? " (encoded as before)" : "", seconds, std::filesystem::file_size(path) / 1e6, rawMb,
                100.0 * std::filesystem::file_size(path) / 1e6 / rawMb);

    auto start = std::chrono::steady_clock::now();
    std::unique_ptr<RecordingReader> reader = OpenOrSay(path);
    if (!reader)
        return 1;
    std::printf("open (one pass without decoding): %.3f s for %d frames\n",
                Seconds(std::chrono::steady_clock::now() - start), reader->FrameCount());

    // Decoding alone: what a replay can reach at most.
    int frames = 0;
    start = std::chrono::steady_clock::now();
    std::optional<RecordedFrame> last;
    while (std::optional<RecordedFrame> frame = reader->Next()) {
        ++frames;
        last = std::move(frame);
    }
    PrintRate("decoding alone", frames, Seconds(std::chrono::steady_clock::now() - start));
    if (!last)
        return 1;

    // The thermal view's work alone, on the last frame over and over.
    CountHistogram histogram(65536);
    std::uint64_t sink = 0;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i)
        sink += ThermalWork(*last, histogram);
    std::printf("thermal view's work alone: %.2f ms per frame\n",
                1000 * Seconds(std::chrono::steady_clock::now() - start) / 200);

    // The replay: both together, from a file opened again.
    reader = OpenOrSay(path);
    if (!reader)
        return 1;
    frames = 0;
    start = std::chrono::steady_clock::now();
    while (const std::optional<RecordedFrame> frame = reader->Next()) {
        sink += ThermalWork(*frame, histogram);
        ++frames;
    }
    PrintRate("replay frame after frame with the thermal view's work", frames,
              Seconds(std::chrono::steady_clock::now() - start));

    // The same read in order on all cores, as region statistics and exports read a file.
    frames = 0;
    start = std::chrono::steady_clock::now();
    const bool whole = reader->ReadInOrder(0, reader->FrameCount() - 1, [&](const RecordedFrame& frame) {
        sink += ThermalWork(frame, histogram);
        ++frames;
        return true;
    });
    if (!whole)
        return 1;
    PrintRate("read in order on all cores with the thermal view's work (goal 8x)", frames,
              Seconds(std::chrono::steady_clock::now() - start));

    // Seeks to frames in no order (steps back, jumps on the seek bar).
    std::mt19937 order(11);
    std::uniform_int_distribution<int> anyFrame(0, reader->FrameCount() - 1);
    constexpr int kSeeks = 60;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < kSeeks; ++i) {
        const std::optional<RecordedFrame> frame = reader->Frame(anyFrame(order));
        if (!frame)
            return 1;
        sink += frame->counts[0];
    }
    std::printf("seek to a frame: %.1f ms on average (%d seeks in no order) [%llu]\n",
                1000 * Seconds(std::chrono::steady_clock::now() - start) / kSeeks, kSeeks,
                static_cast<unsigned long long>(sink % 10));

    const int exported = std::min(30, reader->FrameCount());
    for (ExportFormat format : {ExportFormat::Tiff16, ExportFormat::TiffFloat, ExportFormat::Csv, ExportFormat::Png16}) {
        double writing = 0;
        for (int index = 0; index < exported; ++index) {
            const std::optional<RecordedFrame> frame = reader->Frame(index);
            if (!frame)
                return 1;
            const auto begin = std::chrono::steady_clock::now();
            const std::string problem = ExportFrame(*frame, format, {0.95, 293.15},
                                                    (folder / ExportFileName(index, format)).string());
            writing += Seconds(std::chrono::steady_clock::now() - begin);
            if (!problem.empty()) {
                std::fprintf(stderr, "%s\n", problem.c_str());
                return 1;
            }
        }
        std::printf("export %-10s %.1f ms per frame (writing only, %d frames)\n",
                    format == ExportFormat::Tiff16      ? "tiff16"
                    : format == ExportFormat::TiffFloat ? "tiff-float"
                    : format == ExportFormat::Csv       ? "csv"
                                                        : "png16",
                    1000 * writing / exported, exported);
    }
    std::filesystem::remove_all(folder);
    return 0;
}
