// Memory and descriptors over many graph builds: the network graph of each of the simulator's
// formats and the test-pattern preview, built and torn down again and again, as an operator who
// switches formats and presses Stop and Play all day. Prints resident memory, descriptors and
// X shared-memory mappings after the warm-up and after every block of builds; a leak shows as
// a column that keeps growing.
//
//   bench_video_graph_churn [BUILDS]   (default 300)

#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "IUiThreadServices.h"
#include "ProcessResources.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

// Graph events are not needed here: posted work is dropped.
class NoFrameServices : public IUiThreadServices {
public:
    void PostToUiThread(std::function<void()>) override {}
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};

class NoView : public IVideoView {
public:
    QSize ClientSize() const override { return {640, 480}; }
    void SetVideoSink(GstElement*) override {}
};

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

void Print(int builds)
{
    std::printf("%8d %10ld %8d %8d\n", builds, ResidentKiB(), OpenDescriptors(), SharedMemoryMappings());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int builds = argc > 1 ? std::atoi(argv[1]) : 300;
    VideoServerOptions options;
    options.address = "127.0.0.1";
    options.port = 0;
    std::string error;
    auto server = CamsimVideoServer::Start(options, &error);
    if (!server) {
        std::fprintf(stderr, "simulator: %s\n", error.c_str());
        return 1;
    }
    NoFrameServices frame;
    NoView view;
    CVMR_Capture capture(frame, server->Port());
    const auto waitForFrames = [&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (capture.FramesArrived() < 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    std::printf("%8s %10s %8s %8s\n", "builds", "rss-KiB", "fds", "shm");
    for (int i = 0; i < builds; ++i) {
        capture.BuildNetworkGraph("127.0.0.1", &view, false, i % 4);
        waitForFrames();
        capture.TogglePause();
        capture.StopGraph();
        capture.TearDown();
        if (i == 7 || (i + 1) % 50 == 0)
            Print(i + 1);
    }
    return 0;
}
