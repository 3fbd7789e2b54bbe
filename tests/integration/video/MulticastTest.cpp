// Multicast reception of the network graph from the simulator, between two network namespaces
// the test makes and removes itself: the simulator in one, the graph in the other, joined by a
// veth pair with addresses 10.77.0.1/16 and 10.77.0.2/16 and a route for 224.0.0.0/4 over it.
// Each side runs in a child process that enters its namespace before it opens any socket, so the
// machine's own interfaces never see the multicast. (Simulator and client cannot share one
// namespace: both would bind the group's ports.) Needs root (CI runs as root); skipped else.

#include "CVMR_Capture.h"
#include "CountingView.h"
#include "CamsimVideoServer.h"
#include "IUiThreadServices.h"
#include "ThermalScene.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Exit codes of the child.
enum ChildResult {
    kPlayed = 0,
    kNoNamespace = 77,
    kNoServer = 11,
    kBuildFailed,
    kNotMulticast,
    kNoFrames,
    kNoStamp,
    kJoinFailureNotNamed,
};

class SilentFrame : public IUiThreadServices {
public:
    void PostToUiThread(std::function<void()> work) override { work(); }
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "message: %s\n", text.c_str()); }
};


// The multicast group the source's receivers joined, or empty (unicast).
std::string JoinedGroup(GstElement* source)
{
    std::string group;
    GstIterator* iterator = gst_bin_iterate_recurse(GST_BIN(source));
    GValue item = G_VALUE_INIT;
    while (group.empty() && gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        GstElement* element = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(element);
        if (factory && std::string(GST_OBJECT_NAME(factory)) == "udpsrc") {
            gchar* address = nullptr;
            g_object_get(element, "address", &address, nullptr);
            if (address && std::string(address).starts_with("224."))
                group = address;
            g_free(address);
        }
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);
    return group;
}

constexpr const char* kServerAddress = "10.77.0.1";
constexpr std::uint16_t kRtspPort = 8554;

bool EnterNamespace(const std::string& name)
{
    const int fd = open(("/var/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0)
        close(fd);
    return entered;
}

// The simulator's side: serves until it is ended by its pid.
[[noreturn]] void ServeInNamespace(const std::string& name)
{
    if (!EnterNamespace(name))
        _exit(kNoNamespace);
    VideoServerOptions options;
    options.address = kServerAddress;
    options.port = kRtspPort;
    auto server = CamsimVideoServer::Start(options);
    if (!server)
        _exit(kNoServer);
    for (;;)
        pause();
}

// The player's side: a multicast build of the network graph.
ChildResult PlayMulticastInNamespace(const std::string& name)
{
    if (!EnterNamespace(name))
        return kNoNamespace;
    SilentFrame frame;
    CountingView view;
    CVMR_Capture capture(frame, kRtspPort);
    VideoResult built = kVideoFail;
    // The simulator in the other namespace may still be starting.
    for (int attempt = 0; attempt < 50 && Failed(built); ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(100ms);
        built = capture.BuildNetworkGraph(kServerAddress, &view, true, 0);
    }
    if (built != kVideoOk || capture.state() != CVMR_Capture::Running)
        return kBuildFailed;

    const auto deadline = std::chrono::steady_clock::now() + 15s;
    while (view.repaints.load() < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    const std::string group = JoinedGroup(capture.Source()->Element());
    std::fprintf(stderr, "multicast group %s, frames %d\n", group.c_str(), view.repaints.load());
    if (group.empty())
        return kNotMulticast;
    if (view.repaints.load() < 20)
        return kNoFrames;
    const QImage shown = capture.GetCurrentImage();
    const auto stamp = thermal_scene::ReadStamp(shown.width(), shown.height(), 640,
                                                [&](int x, int y) { return qGray(shown.pixel(x, y)); });
    if (!stamp || thermal_scene::SteadyMilliseconds() - *stamp > 2000)
        return kNoStamp;
    capture.TearDown();
    return kPlayed;
}

// The error names the failed join: with the group where GStreamer's receiver reports it, else
// (the RTSP source gives up on its own) as a multicast stream that could not be received.
bool NamesTheFailedJoin(const std::string& text)
{
    return text.starts_with("could not join the multicast group 224.") ||
           text.starts_with("could not receive the camera's multicast stream: could not join its multicast group");
}

// The player's side without a route for multicast: the graph must fail naming the group it
// could not join, not with GStreamer's general words.
ChildResult FailToJoinInNamespace(const std::string& name)
{
    if (!EnterNamespace(name))
        return kNoNamespace;
    SilentFrame frame;
    CountingView view;
    CVMR_Capture capture(frame, kRtspPort);
    std::mutex mutex;
    std::string said;
    capture.SetGraphEventHandler([&](const GraphEvent& event) {
        std::lock_guard lock(mutex);
        if (event.kind == GraphEvent::Kind::Error && said.empty())
            said = event.text;
    });
    const auto named = [&] {
        std::lock_guard lock(mutex);
        return NamesTheFailedJoin(said);
    };
    // The simulator in the other namespace may still be starting.
    for (int attempt = 0; attempt < 20 && !named(); ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(100ms);
        const VideoResult built = capture.BuildNetworkGraph(kServerAddress, &view, true, 0);
        if (Failed(built))
            continue;
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (!named() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
    }
    std::lock_guard lock(mutex);
    std::fprintf(stderr, "error said: %s; last graph error: %s\n", said.c_str(), capture.LastGraphError().c_str());
    const bool ok = NamesTheFailedJoin(said) && capture.LastGraphError() == said;
    return ok ? kPlayed : kJoinFailureNotNamed;
}

// Two namespaces joined by a veth pair, removed again (with the pair) when the test ends; the
// client's side routes multicast over the pair unless told not to.
class NamespacePair {
public:
    explicit NamespacePair(bool clientRoutesMulticast = true)
    {
        const std::string id = std::to_string(getpid());
        server = "vexo-mcs-" + id;
        client = "vexo-mcc-" + id;
        serverLink = "vxs" + id;
        const std::string clientLink = "vxc" + id;
        ready = Run("ip netns add " + server) && Run("ip netns add " + client) &&
                Run("ip link add " + serverLink + " type veth peer name " + clientLink) &&
                Run("ip link set " + serverLink + " netns " + server) &&
                Run("ip link set " + clientLink + " netns " + client) &&
                Configure(server, serverLink, "10.77.0.1/16", true) &&
                Configure(client, clientLink, "10.77.0.2/16", clientRoutesMulticast);
    }
    ~NamespacePair()
    {
        // Deleting a namespace deletes the veth end inside it, and with it the pair.
        Run("ip netns delete " + server + " 2>/dev/null");
        Run("ip netns delete " + client + " 2>/dev/null");
        Run("ip link delete " + serverLink + " 2>/dev/null");  // a pair never moved into them
    }
    NamespacePair(const NamespacePair&) = delete;
    NamespacePair& operator=(const NamespacePair&) = delete;

    bool ready = false;
    std::string server;
    std::string client;

private:
    std::string serverLink;
    static bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }
    static bool Configure(const std::string& ns, const std::string& link, const std::string& address,
                          bool routeMulticast)
    {
        const std::string in = "ip -n " + ns + " ";
        return Run(in + "link set lo up") && Run(in + "addr add " + address + " dev " + link) &&
               Run(in + "link set " + link + " up") &&
               (!routeMulticast || Run(in + "route add 224.0.0.0/4 dev " + link));
    }
};

// A child process ended by its pid and reaped when the object goes.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Serves in one namespace of the pair and runs clientSide in the other; the client's exit code,
// or -1 (with a failure recorded) when it did not end within 60 s or ended by a signal.
int RunBothSides(const NamespacePair& namespaces, ChildResult (*clientSide)(const std::string& name))
{
    std::fflush(nullptr);
    ChildGuard server;
    server.pid = fork();
    if (server.pid == 0)
        ServeInNamespace(namespaces.server);
    ChildGuard client;
    client.pid = fork();
    if (client.pid == 0)
        _exit(clientSide(namespaces.client));
    if (server.pid < 0 || client.pid < 0) {
        ADD_FAILURE() << "fork failed";
        return -1;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (waitpid(client.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "the multicast run did not end in time";
            return -1;
        }
        std::this_thread::sleep_for(20ms);
    }
    client.pid = -1;
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the multicast run ended by signal " << WTERMSIG(status);
        return -1;
    }
    return WEXITSTATUS(status);
}

TEST(NetworkGraphMulticast, FramesArriveOverMulticastBetweenNamespaces)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "network namespaces of the test's own need root";
    NamespacePair namespaces;
    ASSERT_TRUE(namespaces.ready) << "the namespaces and their veth pair could not be made";
    EXPECT_EQ(RunBothSides(namespaces, &PlayMulticastInNamespace), kPlayed)
        << "77 no namespace, 12 build failed, 13 not multicast, 14 no frames, 15 no stamp";
}

TEST(NetworkGraphMulticast, AGroupThatCannotBeJoinedIsNamed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "network namespaces of the test's own need root";
    NamespacePair namespaces(false);
    ASSERT_TRUE(namespaces.ready) << "the namespaces and their veth pair could not be made";
    EXPECT_EQ(RunBothSides(namespaces, &FailToJoinInNamespace), kPlayed) << "77 no namespace, 16 the failed join not named";
}

}  // namespace
