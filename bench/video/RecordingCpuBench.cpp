// The processor time an IR raw network recording costs at 640x480, 30 Hz: a live graph of
// 16-bit frames (a synthetic thermal scene: gradient, a moving warm blob, sensor noise of a few
// counts) runs into a tee with a sink, as the network graph does, and the recording branch hangs
// off the tee: none, the counts alone (FFV1 with the facts track), then the counts with the
// coloured VP8 picture track (Iron palette). Rounds alternate the three so that the machine's
// changing load falls on each. CPU is this process's user+system time over the wall time, in
// percent of one core; the graph without a recording is the floor.
//
//   bench_video_recording_cpu [SECONDS [ROUNDS]]   (default 10 seconds, 3 rounds)

#include "NetworkRecording.h"
#include "ThermalView.h"

#include <gst/app/gstappsrc.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kRate = 30;
constexpr int kSceneFrames = 90;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Frames of the scene in steps of 0.01 K (about 15 to 40 degrees Celsius), made once.
std::vector<std::vector<std::uint16_t>> MakeScene()
{
    std::vector<std::vector<std::uint16_t>> scene(kSceneFrames);
    std::mt19937 noise(7);
    std::uniform_int_distribution<int> jitter(-4, 4);
    for (int number = 0; number < kSceneFrames; ++number) {
        std::vector<std::uint16_t>& counts = scene[number];
        counts.resize(static_cast<std::size_t>(kWidth) * kHeight);
        const double blobX = kWidth / 2 + 150 * std::cos(number * 2 * M_PI / kSceneFrames);
        const double blobY = kHeight / 2 + 100 * std::sin(number * 2 * M_PI / kSceneFrames);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const double distance = std::hypot(x - blobX, y - blobY);
                const double kelvin = 288.15 + 5.0 * y / kHeight + 20.0 * std::exp(-distance * distance / 1800.0);
                counts[static_cast<std::size_t>(y) * kWidth + x] =
                    static_cast<std::uint16_t>(kelvin * 100 + jitter(noise));
            }
    }
    return scene;
}

enum class Mode { None, Counts, CountsAndPicture };
const char* Name(Mode mode)
{
    switch (mode) {
    case Mode::None: return "no recording";
    case Mode::Counts: return "counts only";
    case Mode::CountsAndPicture: return "counts + picture";
    }
    return "";
}

void Measure(Mode mode, int seconds, int round, const std::vector<std::vector<std::uint16_t>>& scene,
             const std::string& path)
{
    const std::string line = "appsrc name=scene is-live=true do-timestamp=true format=time "
                             "caps=video/x-raw,format=GRAY16_LE,width=640,height=480,framerate=30/1 ! "
                             "tee name=split allow-not-linked=true ! queue ! fakesink sync=false";
    GstElement* pipeline = gst_parse_launch(line.c_str(), nullptr);
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline), "scene");
    GstElement* tee = gst_bin_get_by_name(GST_BIN(pipeline), "split");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    std::atomic<bool> running{true};
    std::thread feeder([&] {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; running.load(); ++i) {
            const std::vector<std::uint16_t>& frame = scene[i % kSceneFrames];
            GstBuffer* buffer = gst_buffer_new_wrapped_full(
                GST_MEMORY_FLAG_READONLY, const_cast<std::uint16_t*>(frame.data()), frame.size() * 2, 0,
                frame.size() * 2, nullptr, nullptr);
            GST_BUFFER_DURATION(buffer) = GST_SECOND / kRate;
            gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
            next += std::chrono::microseconds(1'000'000 / kRate);
            std::this_thread::sleep_until(next);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto view = std::make_shared<ThermalView>();
    view->SetPalette(ThermalPalette::Iron);
    std::unique_ptr<NetworkRecording> recording;
    if (mode != Mode::None) {
        recording = NetworkRecording::Start(pipeline, tee, NetworkRecording::Coding::Raw, path, kRate,
                                            [] { return RecordingFacts{}; },
                                            mode == Mode::CountsAndPicture ? view : nullptr);
        if (!recording) {
            std::printf("%-18s %5d  the recording did not start\n", Name(mode), round);
            running = false;
            feeder.join();
            gst_element_set_state(pipeline, GST_STATE_NULL);
            return;
        }
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // past the start
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    const bool picture = recording && recording->HasPictureTrack();
    double stopMs = 0;
    if (recording) {
        const auto stopping = std::chrono::steady_clock::now();
        recording->Stop(5000);
        stopMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - stopping).count();
    }
    running = false;
    feeder.join();
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(tee);
    gst_object_unref(source);
    gst_object_unref(pipeline);
    std::error_code error;
    const double megabytes = mode == Mode::None ? 0 : std::filesystem::file_size(path, error) / 1e6;
    std::printf("%-18s %5d %7.1f %9.1f %8.0f %s\n", Name(mode), round, 100.0 * cpu / wall,
                megabytes / (wall + 1) * 60, stopMs, mode == Mode::CountsAndPicture && !picture ? "(no picture track)" : "");
    std::fflush(stdout);
    std::filesystem::remove(path, error);
}

}  // namespace

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const std::vector<std::vector<std::uint16_t>> scene = MakeScene();
    const std::string path = (std::filesystem::temp_directory_path() / "vexo-recording-cpu.mkv").string();
    std::printf("%-18s %5s %7s %9s %8s\n", "recording", "round", "cpu-%", "MB/min", "stop-ms");
    for (int round = 1; round <= rounds; ++round)
        for (const Mode mode : {Mode::None, Mode::Counts, Mode::CountsAndPicture})
            Measure(mode, seconds, round, scene, path);
    return 0;
}
