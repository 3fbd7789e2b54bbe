// Camera wall benchmark, the tiles in one process: N simulated cameras (vexo-camsim-video, H.264
// 640x480/30, each on an address of its own from 127.0.0.5 and with a scene variant of its own),
// each shown by its own CVMR_Capture into its own CChildView, the views in a 2x2 or 3x3 grid at
// tile size in one window, as the wall's tiles show them (each tile's video sink paints its own
// native window). For a fixed time it reports per tile the frames shown per second, the frames
// dropped (gaps in the scene's time stamps of the painted frames) and the glass-to-glass latency
// (the stamp the simulator drew into the frame when it made it, against the steady clock when the
// tile shows it); the process's CPU and resident memory; beside N gst-launch-1.0 rtspsrc !
// decodebin ! videoconvert ! ximagesink of the same streams (their CPU added up, from /proc).
// Rounds alternate the tiles and the gst-launch lines, so that the machine's changing load falls
// on both alike. Needs an X server; run-wall-bench.sh runs it under Xvfb in a namespace of its own.
//
// Usage: bench_wall_tiles [--tiles 4|9] [--seconds N] [--warmup N] [--rounds N] [--tile WxH]
//                         [--first-address A] [--simulator PATH] [--no-baseline] [--threads]
//   --tile: the size of a tile's picture (default 640x480, the stream's own: frames are put as
//   they are; smaller tiles scale every frame).

#include "BenchFigures.h"
#include "BenchProcess.h"
#include "QueuedUiThread.h"
#include "CChildView.h"
#include "CVMR_Capture.h"
#include "ThermalScene.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <arpa/inet.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kFramePeriodMs = 1000.0 / 30;
constexpr int kSceneWidth = 640;
// The goals of the wall, against the gst-launch lines together.
constexpr double kCpuGoal = 0.9;
constexpr double kLatencyGoalMs = 30;
constexpr double kResidentGoalMb = 250;

struct Options {
    int tiles = 4;
    double seconds = 20;
    double warmup = 4;
    int rounds = 2;
    int tileWidth = 640;
    int tileHeight = 480;
    std::string firstAddress = "127.0.0.5";
    std::string simulator = VEXO_CAMSIM_VIDEO_PATH;
    bool baseline = true;
    bool threads = false;
};

std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const bool hasValue = i + 1 < argc;
        if (name == "--tiles" && hasValue)
            options.tiles = std::atoi(argv[++i]);
        else if (name == "--seconds" && hasValue)
            options.seconds = std::atof(argv[++i]);
        else if (name == "--warmup" && hasValue)
            options.warmup = std::atof(argv[++i]);
        else if (name == "--rounds" && hasValue)
            options.rounds = std::atoi(argv[++i]);
        else if (name == "--tile" && hasValue) {
            if (std::sscanf(argv[++i], "%dx%d", &options.tileWidth, &options.tileHeight) != 2)
                return std::nullopt;
        } else if (name == "--first-address" && hasValue)
            options.firstAddress = argv[++i];
        else if (name == "--simulator" && hasValue)
            options.simulator = argv[++i];
        else if (name == "--no-baseline")
            options.baseline = false;
        else if (name == "--threads")
            options.threads = true;
        else
            return std::nullopt;
    }
    in_addr first{};
    if ((options.tiles != 4 && options.tiles != 9) || options.seconds <= 0 || options.warmup < 0 ||
        options.rounds < 1 || options.tileWidth < 64 || options.tileHeight < 48 ||
        inet_pton(AF_INET, options.firstAddress.c_str(), &first) != 1)
        return std::nullopt;
    return options;
}

// The address of camera index (the first address plus index).
std::string AddressOf(const std::string& first, int index)
{
    in_addr address{};
    inet_pton(AF_INET, first.c_str(), &address);
    address.s_addr = htonl(ntohl(address.s_addr) + static_cast<std::uint32_t>(index));
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// Resident memory of this process in MB (VmRSS), and its peak (VmHWM).
double StatusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return NAN;
}

// What one tile painted during the measured time. Written by the thread that paints (the tile's
// streaming thread on a video surface), read after the measured time.
struct PaintLog {
    std::mutex mutex;
    std::atomic<bool> recording{false};
    std::vector<std::uint32_t> stamps;  // scene stamps of the frames painted, in paint order
    std::vector<double> latenciesMs;    // paint time minus stamp, once per frame
    int unreadable = 0;                 // painted frames without a readable stamp
};

struct TileFigures {
    double framesPerSecond = 0;
    long dropped = 0;
    double latencyMedian = NAN;
    double latencyP95 = NAN;
    int unreadable = 0;
};

TileFigures Summarise(PaintLog& log, double seconds)
{
    std::lock_guard lock(log.mutex);
    TileFigures figures;
    std::vector<std::uint32_t> shown;  // a frame painted twice (an expose) is one frame shown
    for (std::uint32_t stamp : log.stamps)
        if (shown.empty() || stamp != shown.back())
            shown.push_back(stamp);
    figures.framesPerSecond = static_cast<double>(shown.size()) / seconds;
    for (std::size_t i = 1; i < shown.size(); ++i)
        figures.dropped += std::max(0L, std::lround(static_cast<double>(shown[i] - shown[i - 1]) / kFramePeriodMs) - 1);
    figures.latencyMedian = Percentile(log.latenciesMs, 0.5);
    figures.latencyP95 = Percentile(log.latenciesMs, 0.95);
    figures.unreadable = log.unreadable;
    return figures;
}

// One camera of the wall: its simulator, and where it serves.
struct Camera {
    std::unique_ptr<BenchProcess> simulator;
    std::string address;
    std::uint16_t port = 0;
    std::string Url() const { return "rtsp://" + address + ":" + std::to_string(port) + "/"; }
};

std::vector<Camera> StartCameras(const Options& options)
{
    std::vector<Camera> cameras;
    for (int i = 0; i < options.tiles; ++i) {
        Camera camera;
        camera.address = AddressOf(options.firstAddress, i);
        camera.simulator = std::make_unique<BenchProcess>(
            options.simulator,
            std::vector<std::string>{"--address", camera.address, "--port", "0", "--root-media", "h264",
                                     "--scene-variant", std::to_string(i)},
            true);
        const std::string root = camera.simulator->FirstLine(5000);  // "rtsp://ADDRESS:PORT/"
        const auto colon = root.rfind(':');
        camera.port = static_cast<std::uint16_t>(colon == std::string::npos ? 0 : std::atoi(root.c_str() + colon + 1));
        if (!camera.simulator->Started() || camera.port == 0) {
            std::fprintf(stderr, "the simulator on %s did not start\n", camera.address.c_str());
            return {};
        }
        cameras.push_back(std::move(camera));
    }
    return cameras;
}

double SimulatorsCpu(const std::vector<Camera>& cameras)
{
    double sum = 0;
    for (const Camera& camera : cameras)
        sum += std::max(0.0, camera.simulator->CpuSeconds());
    return sum;
}

struct WallFigures {
    std::vector<TileFigures> tiles;
    double cpuPerSecond = 0;
    double simulatorsPerSecond = 0;
    double residentMb = NAN;
    int surfaces = 0;  // tiles whose frames a video surface showed (not Qt painting)
    std::vector<std::pair<std::string, double>> threads;
};

std::optional<WallFigures> MeasureWall(const std::vector<Camera>& cameras, const Options& options)
{
    const int columns = options.tiles == 9 ? 3 : 2;
    QWidget wall;
    wall.setWindowTitle("vexo wall benchmark");
    auto* grid = new QGridLayout(&wall);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    QueuedUiThread frame;
    std::vector<std::unique_ptr<CVMR_Capture>> captures;
    std::vector<CChildView*> views;
    std::vector<std::unique_ptr<PaintLog>> logs;
    for (int i = 0; i < options.tiles; ++i) {
        auto* view = new CChildView(&wall);
        view->setFixedSize(options.tileWidth + 2 * view->frameWidth(), options.tileHeight + 2 * view->frameWidth());
        grid->addWidget(view, i / columns, i % columns);
        views.push_back(view);
    }
    wall.show();
    RunEventsFor(0.2);  // the tiles have their windows
    for (int i = 0; i < options.tiles; ++i) {
        auto capture = std::make_unique<CVMR_Capture>(frame, cameras[i].port);
        if (Failed(capture->BuildNetworkGraph(cameras[i].address, views[i], false, 0)) || !capture->Renderer()) {
            std::fprintf(stderr, "the network graph did not play %s\n", cameras[i].Url().c_str());
            return std::nullopt;
        }
        auto log = std::make_unique<PaintLog>();
        capture->Renderer()->SetPaintObserver([log = log.get()](const QImage& image) {
            if (!log->recording.load())
                return;
            const std::uint32_t now = thermal_scene::SteadyMilliseconds();
            const auto stamp = thermal_scene::ReadStamp(image.width(), image.height(), kSceneWidth,
                                                        [&](int x, int y) { return qGray(image.pixel(x, y)); });
            std::lock_guard lock(log->mutex);
            if (!stamp) {
                ++log->unreadable;
                return;
            }
            if (log->stamps.empty() || *stamp != log->stamps.back())
                log->latenciesMs.push_back(static_cast<double>(static_cast<std::int32_t>(now - *stamp)));
            log->stamps.push_back(*stamp);
        });
        captures.push_back(std::move(capture));
        logs.push_back(std::move(log));
    }

    RunEventsFor(options.warmup);
    const auto threadsBefore = ThreadCpuSeconds(getpid());
    const double cpuBefore = CpuSecondsOfThisProcess();
    const double simulatorsBefore = SimulatorsCpu(cameras);
    const auto started = std::chrono::steady_clock::now();
    for (auto& log : logs)
        log->recording.store(true);
    RunEventsFor(options.seconds);
    for (auto& log : logs)
        log->recording.store(false);
    const double cpu = CpuSecondsOfThisProcess() - cpuBefore;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    WallFigures figures;
    figures.cpuPerSecond = cpu / elapsed;
    figures.simulatorsPerSecond = (SimulatorsCpu(cameras) - simulatorsBefore) / elapsed;
    figures.residentMb = StatusMegabytes("VmRSS:");
    figures.threads = ThreadLoad(threadsBefore, ThreadCpuSeconds(getpid()), elapsed);
    for (CChildView* view : views)
        if (view->Renderer() && view->Renderer()->PicturesPresented() > 0)
            ++figures.surfaces;
    for (auto& capture : captures)
        capture->TearDown();
    for (auto& log : logs)
        figures.tiles.push_back(Summarise(*log, elapsed));
    return figures;
}

// GStreamer's own player of one stream.
std::vector<std::string> BaselineLine(const std::string& url)
{
    return {"-q", "rtspsrc", "location=" + url, "!", "decodebin", "!", "videoconvert", "!", "ximagesink"};
}

struct BaselineFigures {
    double cpuPerSecond = -1;  // the gst-launch processes together; negative when one did not run
    double simulatorsPerSecond = 0;
};

BaselineFigures MeasureBaseline(const std::vector<Camera>& cameras, const Options& options)
{
    std::vector<std::unique_ptr<BenchProcess>> launches;
    for (const Camera& camera : cameras) {
        launches.push_back(std::make_unique<BenchProcess>("gst-launch-1.0", BaselineLine(camera.Url() + "h264"), false));
        if (!launches.back()->Started())
            return {};
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(options.warmup));
    const auto sum = [&] {
        double total = 0;
        for (const auto& launch : launches) {
            const double seconds = launch->CpuSeconds();
            if (seconds < 0)
                return -1.0;
            total += seconds;
        }
        return total;
    };
    const double before = sum();
    const double simulatorsBefore = SimulatorsCpu(cameras);
    const auto started = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
    const double after = sum();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    BaselineFigures figures;
    figures.simulatorsPerSecond = (SimulatorsCpu(cameras) - simulatorsBefore) / elapsed;
    if (before >= 0 && after >= 0)
        figures.cpuPerSecond = (after - before) / elapsed;
    return figures;
}

struct Round {
    WallFigures wall;
    BaselineFigures baseline;
};

void PrintRound(const Round& round, int number, const std::vector<Camera>& cameras)
{
    std::printf("\nround %d\n%-28s %9s %8s %12s %9s\n", number, "tile", "frames/s", "dropped", "latency p50", "p95");
    for (std::size_t i = 0; i < round.wall.tiles.size(); ++i) {
        const TileFigures& tile = round.wall.tiles[i];
        std::printf("%-28s %9s %8ld %9s ms %6s ms%s\n", (std::to_string(i + 1) + " " + cameras[i].address).c_str(),
                    Figure(tile.framesPerSecond, "%.1f").c_str(), tile.dropped,
                    Figure(tile.latencyMedian, "%.0f").c_str(), Figure(tile.latencyP95, "%.0f").c_str(),
                    tile.unreadable ? (" (" + std::to_string(tile.unreadable) + " without stamp)").c_str() : "");
    }
    std::printf("%-28s CPU %s s/s, resident %s MB, simulators %s s/s\n", "wall (one process)",
                Figure(round.wall.cpuPerSecond, "%.3f").c_str(), Figure(round.wall.residentMb, "%.0f").c_str(),
                Figure(round.wall.simulatorsPerSecond, "%.3f").c_str());
    std::printf("%-28s CPU %s s/s, simulators %s s/s\n",
                (std::to_string(cameras.size()) + " x gst-launch").c_str(),
                Figure(round.baseline.cpuPerSecond, "%.3f").c_str(),
                Figure(round.baseline.simulatorsPerSecond, "%.3f").c_str());
}

// The summary over the rounds and the goals; 0 when every goal is met.
int PrintSummary(const std::vector<Round>& rounds, const Options& options)
{
    double wallCpu = 0;
    double baselineCpu = 0;
    bool hasBaseline = options.baseline;
    double worstMedian = 0;
    double resident = 0;
    long dropped = 0;
    double slowestFps = 1e9;
    for (const Round& round : rounds) {
        wallCpu += round.wall.cpuPerSecond / static_cast<double>(rounds.size());
        if (round.baseline.cpuPerSecond < 0)
            hasBaseline = false;
        baselineCpu += round.baseline.cpuPerSecond / static_cast<double>(rounds.size());
        resident = std::max(resident, round.wall.residentMb);
        for (const TileFigures& tile : round.wall.tiles) {
            worstMedian = std::max(worstMedian, std::isnan(tile.latencyMedian) ? 1e9 : tile.latencyMedian);
            dropped += tile.dropped;
            slowestFps = std::min(slowestFps, tile.framesPerSecond);
        }
    }
    const int surfaces = rounds.back().wall.surfaces;
    std::printf("\nsummary, %d tiles of %dx%d, %d round(s) of %.0f s after %.0f s of warm-up\n", options.tiles,
                options.tileWidth, options.tileHeight, options.rounds, options.seconds, options.warmup);
    std::printf("tiles shown by the X video surface: %d of %d (others: Qt painting)\n", surfaces, options.tiles);
    std::printf("wall CPU %.3f s/s, gst-launch x%d %s s/s: %sx; slowest tile %.1f frames/s\n", wallCpu,
                options.tiles, hasBaseline ? Figure(baselineCpu, "%.3f").c_str() : "-",
                hasBaseline ? Figure(wallCpu / baselineCpu, "%.2f").c_str() : "-", slowestFps);
    const bool cpuMet = hasBaseline && wallCpu <= kCpuGoal * baselineCpu;
    const bool latencyMet = worstMedian < kLatencyGoalMs;
    const bool dropsMet = dropped == 0;
    const bool residentMet = resident < kResidentGoalMb;
    std::printf("goals: CPU <= %.1fx gst-launch: %s; every tile's latency median < %.0f ms (worst %s ms): %s; "
                "no tile dropping frames (%ld dropped): %s; resident < %.0f MB (%s MB, this process): %s\n",
                kCpuGoal, !hasBaseline ? "no baseline" : cpuMet ? "met" : "MISSED", kLatencyGoalMs,
                Figure(worstMedian, "%.0f").c_str(), latencyMet ? "met" : "MISSED", dropped,
                dropsMet ? "met" : "MISSED", kResidentGoalMb, Figure(resident, "%.0f").c_str(),
                residentMet ? "met" : "MISSED");
    return (cpuMet || !hasBaseline) && latencyMet && dropsMet && residentMet ? 0 : 3;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--tiles 4|9] [--seconds N] [--warmup N] [--rounds N] [--tile WxH] "
                     "[--first-address A] [--simulator PATH] [--no-baseline] [--threads]\n",
                     argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    const std::vector<Camera> cameras = StartCameras(*options);
    if (cameras.empty())
        return 1;
    std::vector<Round> rounds;
    for (int r = 0; r < options->rounds; ++r) {
        Round round;
        std::optional<WallFigures> wall = MeasureWall(cameras, *options);
        if (!wall)
            return 1;
        round.wall = std::move(*wall);
        if (options->baseline)
            round.baseline = MeasureBaseline(cameras, *options);
        PrintRound(round, r + 1, cameras);
        std::fflush(stdout);
        rounds.push_back(std::move(round));
    }
    if (options->threads)
        PrintThreadLoad("wall threads (last round), CPU s/s", rounds.back().wall.threads);
    const int status = PrintSummary(rounds, *options);
    std::fflush(stdout);
    return status;
}
