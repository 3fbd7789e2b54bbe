// Playback benchmark: vexo-camsim-video's H.264 streams on loopback, 640x480/30 (BT.601) and
// 1280x720/30 (BT.709), each shown in a video view driven by CVMR_Capture (the player's own
// path), for a fixed time. Reports frames shown per second, frames dropped (gaps in the scene's
// time stamps of the painted frames), CPU seconds per second of video (getrusage) and
// glass-to-glass latency (the stamp the simulator drew into the frame when it made it, against
// the steady clock when the video sink shows it), beside gst-launch-1.0 rtspsrc ! decodebin !
// videoconvert ! ximagesink on the same stream (its CPU from /proc), and beside the same line with
// the player's timing (its jitter-buffer latency, frames shown as they arrive). Needs an X server
// (run-playback-bench.sh starts Xvfb).
//
// Usage: bench_video_playback [--case 480|720|all] [--seconds N] [--warmup N] [--simulator PATH]
//                             [--no-baseline] [--threads] [--rounds N]
//   --case picks the stream (default: both, one after the other).
//   --threads also lists the CPU seconds per second of each thread of both players.
//   --rounds N measures player and baseline N times each, alternately; the goals use the means.

#include "BenchFigures.h"
#include "BenchProcess.h"
#include "QueuedUiThread.h"
#include "CChildView.h"
#include "CNetworkStreamSource.h"
#include "CVMR_Capture.h"
#include "ThermalScene.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <unistd.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

constexpr double kFramePeriodMs = 1000.0 / 30;
constexpr int kSceneWidth = 640;
// The goals, against gst-launch's line.
constexpr double kCpuGoal = 0.8;
constexpr double kLatencyGoalMs = 30;

// One stream of the simulator.
struct BenchCase {
    const char* name;    // for --case
    const char* medium;  // the simulator's medium (its path and its --root-media name)
    const char* title;
    int width;
    int height;
};
constexpr BenchCase kCases[] = {
    {"480", "h264", "H.264 640x480/30 (BT.601)", 640, 480},
    {"720", "h264hd", "H.264 1280x720/30 (BT.709)", 1280, 720},
};

struct Options {
    double seconds = 20;
    double warmup = 3;
    std::string simulator = VEXO_CAMSIM_VIDEO_PATH;
    bool baseline = true;
    bool threads = false;
    int rounds = 1;
    std::vector<const BenchCase*> cases;
};

using ThreadCpu = std::map<std::string, double>;

std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (name == "--warmup" && hasValue)
            options.warmup = std::atof(argv[++i]);
        else if (name == "--simulator" && hasValue)
            options.simulator = argv[++i];
        else if (name == "--no-baseline")
            options.baseline = false;
        else if (name == "--threads")
            options.threads = true;
        else if (name == "--rounds" && hasValue)
            options.rounds = std::atoi(argv[++i]);
        else if (name == "--case" && hasValue) {
            const std::string wanted = argv[++i];
            for (const BenchCase& c : kCases)
                if (wanted == "all" || wanted == c.name)
                    options.cases.push_back(&c);
            if (options.cases.empty())
                return std::nullopt;
        } else
            return std::nullopt;
    }
    if (options.cases.empty())
        for (const BenchCase& c : kCases)
            options.cases.push_back(&c);
    if (options.seconds <= 0 || options.warmup < 0 || options.rounds < 1)
        return std::nullopt;
    return options;
}

// What the view painted during the measured time. Written by the thread that paints (the
// streaming thread on a video surface), read after the graph stopped.
struct PaintLog {
    std::mutex mutex;
    std::atomic<bool> recording{false};
    std::vector<std::uint32_t> stamps;     // scene stamps of the frames painted, in paint order
    std::vector<double> latenciesMs;       // paint time minus stamp
    int unreadable = 0;                    // painted frames without a readable stamp
};

struct PlayerFigures {
    const char* paintPath = "";
    double framesPerSecond = 0;
    long dropped = 0;
    double cpuPerSecond = 0;
    double latencyMedian = NAN;
    double latencyP95 = NAN;
    std::uint64_t arrived = 0;
    int unreadable = 0;
    std::vector<std::pair<std::string, double>> threads;
};

PlayerFigures Summarise(const PaintLog& log, double seconds, double cpu, std::uint64_t arrived)
{
    PlayerFigures figures;
    // A frame painted twice (an expose between two frames) is one frame shown.
    std::vector<std::uint32_t> shown;
    for (std::uint32_t stamp : log.stamps)
        if (shown.empty() || stamp != shown.back())
            shown.push_back(stamp);
    figures.framesPerSecond = static_cast<double>(shown.size()) / seconds;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        const double gap = static_cast<double>(shown[i] - shown[i - 1]);
        figures.dropped += std::max(0L, std::lround(gap / kFramePeriodMs) - 1);
    }
    figures.cpuPerSecond = cpu / seconds;
    figures.latencyMedian = Percentile(log.latenciesMs, 0.5);
    figures.latencyP95 = Percentile(log.latenciesMs, 0.95);
    figures.arrived = arrived;
    figures.unreadable = log.unreadable;
    return figures;
}

std::optional<PlayerFigures> MeasurePlayer(std::uint16_t port, const BenchCase& stream, const Options& options,
                                           const BenchProcess& simulator, double& simulatorCpuPerSecond)
{
    QueuedUiThread frame;
    CVMR_Capture capture(frame, port);
    CChildView view;
    view.setWindowTitle("vexo playback benchmark");
    view.resize(stream.width + 2 * view.frameWidth(), stream.height + 2 * view.frameWidth());
    view.show();
    if (Failed(capture.BuildNetworkGraph("127.0.0.1", &view, false, 0)) || !capture.Renderer())
        return std::nullopt;

    PaintLog log;
    capture.Renderer()->SetPaintObserver([&log](const QImage& image) {
        if (!log.recording.load())
            return;
        std::lock_guard lock(log.mutex);
        const std::uint32_t now = thermal_scene::SteadyMilliseconds();
        const auto stamp = thermal_scene::ReadStamp(image.width(), image.height(), kSceneWidth,
                                                    [&](int x, int y) { return qGray(image.pixel(x, y)); });
        if (!stamp) {
            ++log.unreadable;
            return;
        }
        if (log.stamps.empty() || *stamp != log.stamps.back())
            log.latenciesMs.push_back(static_cast<double>(static_cast<std::int32_t>(now - *stamp)));
        log.stamps.push_back(*stamp);
    });

    RunEventsFor(options.warmup);
    const std::uint64_t arrivedBefore = capture.Renderer()->FramesArrived();
    const ThreadCpu threadsBefore = ThreadCpuSeconds(getpid());
    const double cpuBefore = CpuSecondsOfThisProcess();
    const double simulatorBefore = simulator.CpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    log.recording.store(true);
    RunEventsFor(options.seconds);
    log.recording.store(false);
    const double cpu = CpuSecondsOfThisProcess() - cpuBefore;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    simulatorCpuPerSecond = (simulator.CpuSeconds() - simulatorBefore) / elapsed;
    const ThreadCpu threadsAfter = ThreadCpuSeconds(getpid());
    const std::uint64_t arrived = capture.Renderer()->FramesArrived() - arrivedBefore;
    capture.TearDown();
    PlayerFigures figures = Summarise(log, elapsed, cpu, arrived);
    figures.threads = ThreadLoad(threadsBefore, threadsAfter, elapsed);
    const CVideoRenderer* surface = view.Renderer();
    if (surface && surface->PicturesPresentedAsIs() > surface->PicturesPresented() / 2)
        figures.paintPath = "X video surface, frames converted into shared memory and put as they are";
    else if (surface && surface->PicturesPresented() > 0)
        figures.paintPath = "X video surface, frames painted into its shared-memory picture";
    else
        figures.paintPath = "Qt painting on the user-interface thread";
    return figures;
}

// The baseline: GStreamer's own player, which buffers 2 s of RTP and shows frames on the clock.
std::vector<std::string> BaselineLine(const std::string& url)
{
    return {"-q", "rtspsrc", "location=" + url, "!", "decodebin", "!", "videoconvert", "!", "ximagesink"};
}

// The same with the player's timing: the player's jitter buffer, each frame shown as it arrives.
// Waking the receiving threads for every packet instead of once per clock wait costs CPU of its
// own; this line tells that cost from the cost of the player's rendering.
std::vector<std::string> SameTimingLine(const std::string& url)
{
    return {"-q", "rtspsrc", "location=" + url, "latency=" + std::to_string(CNetworkStreamSource::kLatencyMs), "!",
            "decodebin", "!", "videoconvert", "!", "ximagesink", "sync=false"};
}

// CPU seconds per second of the gst-launch pipeline; negative when it did not run.
double MeasureBaseline(const std::vector<std::string>& line, const Options& options, const BenchProcess& simulator,
                       double& simulatorCpuPerSecond, std::vector<std::pair<std::string, double>>& threads)
{
    BenchProcess launch("gst-launch-1.0", line, false);
    if (!launch.Started())
        return -1;
    std::this_thread::sleep_for(std::chrono::duration<double>(options.warmup));
    const ThreadCpu threadsBefore = ThreadCpuSeconds(launch.Pid());
    const double before = launch.CpuSeconds();
    const double simulatorBefore = simulator.CpuSeconds();
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    const double after = launch.CpuSeconds();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    simulatorCpuPerSecond = (simulator.CpuSeconds() - simulatorBefore) / elapsed;
    threads = ThreadLoad(threadsBefore, ThreadCpuSeconds(launch.Pid()), elapsed);
    if (before < 0 || after < 0)
        return -1;
    return (after - before) / elapsed;
}

struct Round {
    PlayerFigures player;
    double baseline = -1;
    double simulatorBesidePlayer = -1;
    double simulatorBesideBaseline = -1;
    double sameTiming = -1;
    double simulatorBesideSameTiming = -1;
    std::vector<std::pair<std::string, double>> baselineThreads;
};

double Mean(const std::vector<Round>& rounds, double (*value)(const Round&))
{
    double sum = 0;
    for (const Round& round : rounds)
        sum += value(round);
    return rounds.empty() ? NAN : sum / static_cast<double>(rounds.size());
}

// A row of a gst-launch line: only its CPU is known.
void PrintReferenceRow(const std::string& label, double cpuPerSecond, double simulatorCpuPerSecond)
{
    std::printf("%-40s %9s %8s %9s %12s %9s %10s\n", label.c_str(), "-", "-", Figure(cpuPerSecond, "%.3f").c_str(),
                "-", "-", Figure(simulatorCpuPerSecond, "%.3f").c_str());
}

void PrintReport(const BenchCase& stream, const std::string& root, const Options& options,
                 const std::vector<Round>& rounds)
{
    std::printf("\n%s from vexo-camsim-video on %s; %d round(s) of %.0f s each for the player, then\n"
                "the baseline, each measured after %.0f s of warm-up\n\n",
                stream.title, root.c_str(), options.rounds, options.seconds, options.warmup);
    std::printf("%-40s %9s %8s %9s %12s %9s %10s\n", "", "frames/s", "dropped", "CPU s/s", "latency p50", "p95",
                "simulator");
    long dropped = 0;
    for (std::size_t r = 0; r < rounds.size(); ++r) {
        const Round& round = rounds[r];
        const PlayerFigures& player = round.player;
        dropped += player.dropped;
        std::printf("%-40s %9s %8ld %9s %9s ms %6s ms %10s\n",
                    ("player (CVMR_Capture, CChildView), " + std::to_string(r + 1)).c_str(),
                    Figure(player.framesPerSecond, "%.1f").c_str(), player.dropped,
                    Figure(player.cpuPerSecond, "%.3f").c_str(), Figure(player.latencyMedian, "%.0f").c_str(),
                    Figure(player.latencyP95, "%.0f").c_str(), Figure(round.simulatorBesidePlayer, "%.3f").c_str());
        PrintReferenceRow("gst-launch ... ! ximagesink, " + std::to_string(r + 1), round.baseline,
                          round.simulatorBesideBaseline);
        PrintReferenceRow("  same, latency=" + std::to_string(CNetworkStreamSource::kLatencyMs) + " sync=false, " +
                              std::to_string(r + 1),
                          round.sameTiming, round.simulatorBesideSameTiming);
    }
    const double playerCpu = Mean(rounds, [](const Round& r) { return r.player.cpuPerSecond; });
    const double baselineCpu = Mean(rounds, [](const Round& r) { return r.baseline; });
    const double latency = Mean(rounds, [](const Round& r) { return r.player.latencyMedian; });
    std::printf("%-40s %9s %8ld %9s %9s ms\n", "player, mean of the rounds", "", dropped,
                Figure(playerCpu, "%.3f").c_str(), Figure(latency, "%.0f").c_str());
    const double sameTimingCpu = Mean(rounds, [](const Round& r) { return r.sameTiming; });
    std::printf("%-40s %9s %8s %9s\n", "gst-launch, mean of the rounds", "", "",
                Figure(baselineCpu, "%.3f").c_str());
    std::printf("%-40s %9s %8s %9s\n", "  same timing, mean of the rounds", "", "",
                Figure(sameTimingCpu, "%.3f").c_str());

    const PlayerFigures& last = rounds.back().player;
    std::printf("\nplayer paint path: %s\n", last.paintPath);
    std::printf("frames arrived at the renderer (last round): %llu; painted frames without a readable stamp: %d\n",
                static_cast<unsigned long long>(last.arrived), last.unreadable);
    if (options.threads) {
        PrintThreadLoad("player threads (last round), CPU s/s", last.threads);
        PrintThreadLoad("gst-launch threads (last round), CPU s/s", rounds.back().baselineThreads);
    }
    const bool hasBaseline = baselineCpu >= 0;
    std::printf("CPU against gst-launch: %sx\n", hasBaseline ? Figure(playerCpu / baselineCpu, "%.2f").c_str() : "-");
    std::printf("goals: latency median < %.0f ms: %s; CPU <= %.1fx baseline: %s; no frame dropped: %s\n",
                kLatencyGoalMs, latency < kLatencyGoalMs ? "met" : "MISSED", kCpuGoal,
                !hasBaseline ? "no baseline" : (playerCpu <= kCpuGoal * baselineCpu ? "met" : "MISSED"),
                dropped == 0 ? "met" : "MISSED");
    if (hasBaseline)
        std::printf("beside gst-launch with the player's timing: CPU %s (%.3f against %.3f)\n",
                    playerCpu <= sameTimingCpu ? "no more" : "MORE", playerCpu, sameTimingCpu);
}


// Measures one stream: its own simulator, rounds of player and baselines, and the report.
int RunCase(const BenchCase& stream, const Options& options)
{
    // The root path serves the one medium alone, as its own path does for the baseline: the
    // simulator then does the same work beside either player.
    BenchProcess simulator(options.simulator, {"--address", "127.0.0.1", "--port", "0", "--root-media", stream.medium},
                           true);
    const std::string root = simulator.FirstLine(5000);  // "rtsp://127.0.0.1:PORT/"
    const auto colon = root.rfind(':');
    const int port = colon == std::string::npos ? 0 : std::atoi(root.c_str() + colon + 1);
    if (!simulator.Started() || port <= 0) {
        std::fprintf(stderr, "the simulator %s did not start\n", options.simulator.c_str());
        return 1;
    }

    // Rounds alternate player and baseline, so that a change in the machine's load over the
    // run falls on both alike.
    std::vector<Round> rounds;
    for (int r = 0; r < options.rounds; ++r) {
        Round round;
        std::optional<PlayerFigures> player =
            MeasurePlayer(static_cast<std::uint16_t>(port), stream, options, simulator, round.simulatorBesidePlayer);
        if (!player) {
            std::fprintf(stderr, "the network graph did not play %s\n", root.c_str());
            return 1;
        }
        round.player = std::move(*player);
        if (options.baseline) {
            round.baseline = MeasureBaseline(BaselineLine(root + stream.medium), options, simulator,
                                             round.simulatorBesideBaseline, round.baselineThreads);
            std::vector<std::pair<std::string, double>> ignored;
            round.sameTiming = MeasureBaseline(SameTimingLine(root + stream.medium), options, simulator,
                                               round.simulatorBesideSameTiming, ignored);
        }
        rounds.push_back(std::move(round));
    }
    PrintReport(stream, root, options, rounds);
    std::fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--case 480|720|all] [--seconds N] [--warmup N] [--simulator PATH] [--no-baseline] "
                     "[--threads] [--rounds N]\n",
                     argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    for (const BenchCase* stream : options->cases)
        if (int failed = RunCase(*stream, *options))
            return failed;
    return 0;
}
