// The video object driven by a camera session's worker, as the window drives it, while another
// thread (the user-interface thread's part) keeps reading what it may read: a camera whose RTSP
// port accepts and never answers, Stop and quitting during the description, a local device
// removed while its graph is built, and quitting while a stalled camera's stream is recorded.
// No widgets: this runs in the sanitizer builds too.

#include "CVMR_Capture.h"
#include "CamsimVideoServer.h"
#include "FakeFrameServices.h"
#include "MatroskaFacts.h"
#include "SessionWorker.h"
#include "TestPatternCamera.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// No camera is reached through a proxy: GIO's resolver (a thread of its own) stays out.
const bool kNoProxyResolver = setenv("GIO_USE_PROXY_RESOLVER", "dummy", 1) == 0;
using Clock = std::chrono::steady_clock;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A TCP port on 127.0.0.1 that accepts every connection and never says a word: an RTSP service
// that hangs.
class SilentListener {
public:
    SilentListener()
    {
        socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(socket_, 8) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        acceptor_ = std::thread([this] {
            for (;;) {
                const int accepted = ::accept(socket_, nullptr, nullptr);
                if (accepted < 0)
                    return;
                std::lock_guard lock(mutex_);
                held_.push_back(accepted);
                changed_.notify_all();
            }
        });
    }
    ~SilentListener()
    {
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
        if (acceptor_.joinable())
            acceptor_.join();
        for (int held : held_)
            ::close(held);
    }
    std::uint16_t Port() const { return port_; }
    // True once a client has connected (and waits for its answer).
    bool WaitForClient(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return !held_.empty(); });
    }

private:
    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int> held_;
};

class CaptureOnWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // As the playback controller does: the capture's own posts go to the worker.
        capture.SetGraphThread([this](std::function<void()> work) {
            worker->Post([this, work = std::move(work)](std::stop_token stop) {
                capture.SetStopToken(stop);
                work();
                capture.SetStopToken({});
            });
        });
    }
    void TearDown() override
    {
        worker->Stop();
        capture.SetGraphThread({});
        capture.TearDown();
    }
    // Posts work on the capture to the worker; the future is ready when it has run.
    std::future<void> OnWorker(std::function<void(CVMR_Capture&)> work)
    {
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> ready = done->get_future();
        worker->PostReplacing("graph", [this, work = std::move(work), done](std::stop_token stop) {
            capture.SetStopToken(stop);
            work(capture);
            capture.Publish();
            capture.SetStopToken({});
            done->set_value();
        });
        return ready;
    }
    // What the user-interface thread reads while the worker builds, as fast as it can; how many
    // rounds of reads it made before ready.
    int ReadUntil(std::future<void>& ready, std::chrono::milliseconds limit)
    {
        int rounds = 0;
        const auto end = Clock::now() + limit;
        while (ready.wait_for(0ms) != std::future_status::ready && Clock::now() < end) {
            volatile auto state = capture.state();
            volatile auto frames = capture.FramesArrived();
            volatile auto received = capture.Thermal().FramesReceived();
            const CVideoRenderer::ShownFrame shown = capture.CurrentFrame();
            const CVMR_Capture::GraphFacts facts = capture.Published();
            const std::string said = capture.LastMessage() + capture.LastGraphError() + capture.RecordingPath();
            (void)state, (void)frames, (void)received, (void)shown, (void)facts, (void)said;
            (void)capture.IsRecording();
            (void)capture.GetCurrentImage();
            capture.SetDrainLimitMs(CVMR_Capture::kDrainTimeoutMs);
            ++rounds;
            std::this_thread::sleep_for(1ms);
        }
        return rounds;
    }

    FakeFrameServices frame;
    CVMR_Capture capture{frame};
    std::unique_ptr<SessionWorker> worker = std::make_unique<SessionWorker>("test-session");
};

// The description waits for its answer on the worker: the reads of the other thread go on all
// the while, and the build ends as it did on the user-interface thread, with its message for the
// window to show.
TEST_F(CaptureOnWorker, HungCameraBuildsOnTheWorkerWhileReadsGoOn)
{
    SilentListener camera;
    ASSERT_NE(camera.Port(), 0);
    capture.SetRtspPort(camera.Port());
    VideoResult result = kVideoOk;
    std::future<void> built = OnWorker([&result](CVMR_Capture& c) { result = c.BuildNetworkGraph("127.0.0.1", nullptr, false, -1); });
    ASSERT_TRUE(camera.WaitForClient(2s));
    const int rounds = ReadUntil(built, 10s);
    ASSERT_EQ(built.wait_for(0ms), std::future_status::ready);
    EXPECT_GT(rounds, 100) << "the reads waited for the description";
    EXPECT_TRUE(Failed(result));
    EXPECT_EQ(capture.state(), CVMR_Capture::NoGraph);
    EXPECT_EQ(capture.Published().lastMessage, "Failed to scan RTSP source");
    EXPECT_EQ(capture.TakeMessages(), std::vector<std::string>{});  // taken by Publish already
    EXPECT_TRUE(frame.messages.empty()) << "the video object shows no box itself";
}

// Stop (the running task cancelled) and quitting (the worker stopped) during the description:
// the build gives up at once, well inside the worker's stop bound, and leaves no graph.
TEST_F(CaptureOnWorker, StopOrQuitDuringTheDescriptionEndsItAtOnce)
{
    struct Case {
        const char* name;
        std::function<void(SessionWorker&)> stop;
    };
    const Case cases[] = {
        {"Stop", [](SessionWorker& w) { w.CancelRunning(); }},
        {"quit", [](SessionWorker& w) { w.Stop(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SilentListener camera;
        capture.SetRtspPort(camera.Port());
        std::atomic<bool> ended{false};
        std::future<void> built = OnWorker([&ended](CVMR_Capture& cap) {
            cap.BuildNetworkGraph("127.0.0.1", nullptr, false, -1);
            ended = true;
        });
        ASSERT_TRUE(camera.WaitForClient(2s));
        const auto asked = Clock::now();
        c.stop(*worker);
        EXPECT_EQ(built.wait_for(std::chrono::milliseconds(SessionWorker::kStopBoundMs)), std::future_status::ready);
        EXPECT_LT(MsSince(asked), 500) << "the description's wait is flushed, not waited out";
        EXPECT_TRUE(ended);
        EXPECT_EQ(capture.state(), CVMR_Capture::NoGraph);
        EXPECT_FALSE(capture.Graph());
    }
}

// A local device unplugged while the worker builds its graph: the build ends without a graph,
// the tear-down the removal posts finds nothing to stop, and quitting then is immediate.
TEST_F(CaptureOnWorker, DeviceRemovedWhileItsGraphIsBuiltEndsItCleanly)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool listing = false;
    bool removed = false;
    capture.SetCaptureDeviceLister([&] {
        std::unique_lock lock(mutex);
        listing = true;
        changed.notify_all();
        changed.wait_for(lock, 5s, [&] { return removed; });
        return removed ? std::vector<CaptureDeviceEntry>{}
                       : OneTestPatternCamera("VEXO test camera", "usb#vid_7a3e&pid_1004#1#v0");
    });
    std::future<void> built =
        OnWorker([](CVMR_Capture& c) { c.BuildPreviewGraph("usb#vid_7a3e&pid_1004#1#v0", nullptr, -1); });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return listing; }));
        removed = true;  // the device went while the build looked for it
    }
    changed.notify_all();
    const int rounds = ReadUntil(built, 5s);
    ASSERT_EQ(built.wait_for(0ms), std::future_status::ready);
    EXPECT_GE(rounds, 0);
    EXPECT_NE(capture.state(), CVMR_Capture::Running);

    // The removal's own tear-down, as the playback controller posts it.
    std::future<void> gone = OnWorker([](CVMR_Capture& c) {
        c.DrainRecording();
        c.StopGraph();
        c.TearDown();
    });
    ASSERT_EQ(gone.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(capture.state(), CVMR_Capture::NoGraph);
    EXPECT_FALSE(capture.Graph());
    const auto quitting = Clock::now();
    worker->Stop();
    EXPECT_LT(MsSince(quitting), SessionWorker::kStopBoundMs);
}

class StalledRecording : public CaptureOnWorker {
protected:
    static void SetUpTestSuite()
    {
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
    void TearDown() override
    {
        if (server)
            server->SetStalled(false);
        CaptureOnWorker::TearDown();
        std::filesystem::remove(path);
    }
    void SetUp() override
    {
#if defined(__SANITIZE_THREAD__)
        // The stream goes through the simulator's encoder and the player's decoder, neither
        // instrumented: ThreadSanitizer reports their own synchronisation, and the two-second
        // bound means nothing at its speed. The cases above cover the threading of the video
        // object under it.
        GTEST_SKIP() << "streams through uninstrumented codecs";
#endif
        CaptureOnWorker::SetUp();
    }
    // Plays and records the simulator's H.264 stream on the worker for about a second, then the
    // camera stops sending.
    void RecordThenStall()
    {
        ASSERT_NE(server, nullptr);
        capture.SetRtspPort(server->Port());
        bool recording = false;
        OnWorker([](CVMR_Capture& c) { c.BuildNetworkGraph("127.0.0.1", nullptr, false, 0); }).wait();
        const auto end = Clock::now() + 10s;
        while (capture.FramesArrived() < 3 && Clock::now() < end)
            std::this_thread::sleep_for(20ms);
        ASSERT_GE(capture.FramesArrived(), 3u);
        OnWorker([this, &recording](CVMR_Capture& c) { recording = c.StartNetworkRecording(path); }).wait();
        ASSERT_TRUE(recording);
        while (!capture.NetworkRecordingHasBegun() && Clock::now() < end)
            std::this_thread::sleep_for(20ms);
        std::this_thread::sleep_for(1s);
        server->SetStalled(true);
        std::this_thread::sleep_for(500ms);
    }
    // The window's quitting: the drain bounded, the worker stopped, the graph torn down on the
    // quitting thread.
    void Quit()
    {
        capture.SetDrainLimitMs(500);
        worker->Stop();
        capture.SetGraphThread({});
        capture.DrainRecording();
        capture.StopGraph();
        capture.TearDown();
    }

    static CamsimVideoServer* server;
    std::string path = (std::filesystem::temp_directory_path() / ("vexo-quit-" + std::to_string(getpid()) + ".mkv")).string();
};
CamsimVideoServer* StalledRecording::server = nullptr;

// Quitting while a stalled camera's stream is recorded, with nothing else going on or while
// Stop capture drains on the worker: the program's part ends within two seconds and the file is
// finished up to the last frame that came.
TEST_F(StalledRecording, QuittingEndsWithinTwoSecondsWithTheFileComplete)
{
    struct Case {
        const char* name;
        bool drainOnWorker;
    };
    for (const Case& c : {Case{"quit", false}, Case{"quit during Stop capture", true}}) {
        SCOPED_TRACE(c.name);
        RecordThenStall();
        if (HasFatalFailure())
            return;
        const auto quitting = Clock::now();
        if (c.drainOnWorker)
            OnWorker([](CVMR_Capture& cap) { cap.StopNetworkRecording(); });
        Quit();
        EXPECT_LT(MsSince(quitting), 2000);
        const MatroskaFacts facts = ReadMatroskaFacts(path);
        EXPECT_TRUE(facts.Finished()) << "segment size " << facts.segmentSizeKnown << ", cues " << facts.hasCues;
        EXPECT_GE(facts.blocks, 20);
        std::filesystem::remove(path);
        // The next round gets a worker of its own.
        server->SetStalled(false);
        worker = std::make_unique<SessionWorker>("test-session");
        capture.SetDrainLimitMs(CVMR_Capture::kDrainTimeoutMs);
        SetUp();
    }
}

}  // namespace
