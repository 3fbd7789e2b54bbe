// The processor time an IR raw network recording costs: the simulator's 640x480, 30 Hz IR raw
// stream (in-process, on loopback) played by the video object, then recorded with the counts
// only, then with the counts and the coloured VP8 picture track; rounds alternate the three so
// that the machine's changing load falls on each. CPU is this process's user+system time over the
// wall time, in percent of one core (the simulator's share is the same in every mode: the
// differences between modes are what recording costs).
//
//   bench_video_recording_cpu [SECONDS [ROUNDS]]   (default 10 seconds, 3 rounds)

#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "OffscreenApplication.h"
#include "QtWaitFor.h"
#include "RecordingFrameServices.h"

#include <QDir>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr std::int32_t kIrRaw = 3;

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

enum class Mode { Play, Counts, CountsAndPicture };
const char* Name(Mode mode)
{
    switch (mode) {
    case Mode::Play: return "play only";
    case Mode::Counts: return "record counts";
    case Mode::CountsAndPicture: return "record counts+picture";
    }
    return "";
}

void Measure(Mode mode, int seconds, int round, std::uint16_t port, const QTemporaryDir& folder)
{
    RecordingFrameServices frame;
    BlindView view;
    CVMR_Capture capture{frame};
    capture.SetRtspPort(port);
    if (capture.BuildNetworkGraph("127.0.0.1", &view, false, kIrRaw) != kVideoOk ||
        !WaitFor([&] { return capture.FramesArrived() >= 3; })) {
        std::printf("%-22s %5d  no picture from the simulator\n", Name(mode), round);
        return;
    }
    const std::string path = folder.filePath(QStringLiteral("cpu.mkv")).toStdString();
    if (mode != Mode::Play) {
        capture.SetPictureTrack(mode == Mode::CountsAndPicture);
        if (!capture.StartNetworkRecording(path) || !WaitFor([&] { return capture.NetworkRecordingHasBegun(); })) {
            std::printf("%-22s %5d  the recording did not start\n", Name(mode), round);
            return;
        }
    }
    QTest::qWait(1000);  // past the start
    const std::uint64_t framesBefore = capture.FramesArrived();
    const double cpuBefore = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    QTest::qWait(seconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    const double rate = static_cast<double>(capture.FramesArrived() - framesBefore) / wall;
    const bool picture = capture.NetworkRecordingHasPictureTrack();
    if (mode != Mode::Play)
        capture.StopNetworkRecording();
    capture.TearDown();
    std::error_code error;
    const auto bytes = mode == Mode::Play ? 0 : std::filesystem::file_size(path, error);
    std::printf("%-22s %5d %8.1f %8.1f %10.1f %s\n", Name(mode), round, 100.0 * cpu / wall, rate,
                static_cast<double>(bytes) / 1e6 / (wall + 1), picture ? "(picture track)" : "");
    std::fflush(stdout);
    std::filesystem::remove(path, error);
}

}  // namespace

int main(int argc, char** argv)
{
    OffscreenApplication();
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    VideoServerOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    const std::unique_ptr<CamsimVideoServer> server = CamsimVideoServer::Start(options);
    QTemporaryDir folder;
    if (!server || !folder.isValid()) {
        std::fprintf(stderr, "the simulator's video service does not start\n");
        return 1;
    }
    std::printf("%-22s %5s %8s %8s %10s\n", "mode", "round", "cpu-%", "fps", "MB/s-file");
    for (int round = 1; round <= rounds; ++round)
        for (const Mode mode : {Mode::Play, Mode::Counts, Mode::CountsAndPicture})
            Measure(mode, seconds, round, server->Port(), folder);
    return 0;
}
