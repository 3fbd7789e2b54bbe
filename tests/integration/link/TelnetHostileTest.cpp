// The telnet channel against a hostile camera: a flood of negotiation, a camera that never
// reads, one that closes after its opening and one that resets. The channel must stay within
// its write cap, never write to a connection that is gone, and connect again on the next press.
#include "FakeLinkHost.h"
#include "HostileCamera.h"

#include "CTelnetClient.h"
#include "DeviceResourceAccess.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <mutex>
#include <unistd.h>


// GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define VEXO_UNDER_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VEXO_UNDER_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VEXO_UNDER_ADDRESS_SANITIZER
#define VEXO_UNDER_ADDRESS_SANITIZER 0
#endif
namespace {

using namespace std::chrono_literals;

QCoreApplication& Application()
{
    static int argc = 1;
    static char name[] = "link_telnet_hostile_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Qt's own warnings (writes to a closed device, socket errors), counted while a test runs.
std::mutex warningsMutex;
std::vector<std::string> qtWarnings;

void CountWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const bool ours = context.category && std::string_view(context.category).starts_with("vexo.");
    if (type >= QtWarningMsg && !ours) {
        std::lock_guard lock(warningsMutex);
        qtWarnings.push_back(message.toStdString());
    }
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:"))
            return std::stol(line.substr(6));
    return 0;
}

// Runs the event loop until `condition` holds or `timeout` passes; `each` runs between turns.
bool Pump(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
          const std::function<void()>& each = [] {})
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition() && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        each();
    }
    return condition();
}

class TelnetHostile : public testing::Test {
protected:
    void SetUp() override
    {
        Application();
        qtWarnings.clear();
        previousHandler = qInstallMessageHandler(CountWarnings);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    // Connects `client` to the camera's telnet port and waits until the channel is up.
    static void ConnectTo(CTelnetClient& client, const HostileCamera& camera)
    {
        ASSERT_TRUE(client.Connect(camera.Address(), camera.TelnetPort()));
        ASSERT_TRUE(Pump([&] { return client.connected != 0; }, 5s)) << "the channel did not come up";
    }

    QtMessageHandler previousHandler = nullptr;
};

TEST_F(TelnetHostile, FloodOfNegotiationKeepsWritesAndMemoryBounded)
{
    HostileCamera camera("telnet-flood", true);
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    CTelnetClient client;
    ConnectTo(client, camera);

    const long before = ResidentKilobytes();
    std::int64_t mostPending = 0;
    Pump([] { return false; }, 3s, [&] { mostPending = std::max(mostPending, client.PendingWriteBytes()); });
    const long grown = ResidentKilobytes() - before;

    // Every (verb, option) is answered once: 4 verbs x 256 options x 3 bytes and one subnegotiation.
    EXPECT_LE(mostPending, 4 * 256 * 3 + 6);
#if !VEXO_UNDER_ADDRESS_SANITIZER
    // (AddressSanitizer keeps freed memory in quarantine on purpose: the write bound above holds there.)
    EXPECT_LT(grown, 16 * 1024) << "resident memory grew by " << grown << " KiB in 3 s of flood";
#else
    (void)grown;
#endif
    EXPECT_TRUE(client.connected) << "answers alone never reach the write cap";
    // What is taken from the flood is limited, so the flood cannot keep the thread busy; the
    // camera is slowed by the socket's flow control. (3 s of events, one window of slack.)
    EXPECT_GT(client.ReceivedBytes(), 0);
    EXPECT_LE(client.ReceivedBytes(), (3000 / kTelnetReceiveWindowMs + 2) * (kTelnetReceiveBudget + 4096));
    EXPECT_TRUE(TelnetSend(client, "bt -u\r\n")) << "a button still goes out during the flood";
}

TEST_F(TelnetHostile, CameraThatNeverReadsLosesTheConnectionAtTheWriteCap)
{
    HostileCamera camera("telnet-mute", true);
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    CTelnetClient client;
    ConnectTo(client, camera);

    const std::string line = "bt " + std::string(4096, 'x') + "\r\n";
    std::int64_t mostPending = 0;
    int accepted = 0;
    // The kernel's buffers take some megabytes first; the write cap ends it after that.
    while (accepted < 20000 && TelnetSend(client, line)) {
        ++accepted;
        mostPending = std::max(mostPending, client.PendingWriteBytes());
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    EXPECT_LT(accepted, 20000) << "the camera never stopped taking lines";
    EXPECT_LE(mostPending, kTelnetWriteBufferCap);
    EXPECT_FALSE(client.connected) << "past the cap the connection is dropped";
    EXPECT_FALSE(TelnetSend(client, "bt -u\r\n")) << "nothing is written to a dropped connection";
    EXPECT_EQ(client.PendingWriteBytes(), 0);

    // The next press connects again.
    ConnectTo(client, camera);
    EXPECT_TRUE(TelnetSend(client, "bt -u\r\n"));
}

struct LostChannelCase {
    const char* name;
    const char* hostileCase;
};

void PrintTo(const LostChannelCase& c, std::ostream* out) { *out << c.name; }

class LostChannel : public TelnetHostile, public testing::WithParamInterface<LostChannelCase> {};

// The camera goes away while its negotiation is still being read: nothing is answered into the
// dead socket, the channel reports itself down, and a press connects again.
TEST_P(LostChannel, NothingIsWrittenAfterTheCameraWentAway)
{
    HostileCamera camera(GetParam().hostileCase, true);
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    CTelnetClient client;
    // The connection may come and go within one turn of the event loop.
    ASSERT_TRUE(client.Connect(camera.Address(), camera.TelnetPort()));
    Pump([] { return false; }, 1s);
    EXPECT_FALSE(client.connected) << "the loss went unnoticed";

    EXPECT_FALSE(TelnetSend(client, "bt -u\r\n"));
    std::lock_guard lock(warningsMutex);
    EXPECT_TRUE(qtWarnings.empty()) << qtWarnings.size() << " warnings, the first: " << qtWarnings.front();
}

INSTANTIATE_TEST_SUITE_P(Table, LostChannel,
                         testing::Values(LostChannelCase{"ClosesAfterItsOpening", "telnet-close"},
                                         LostChannelCase{"ResetsTheConnection", "telnet-reset"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Through device resource access, as the window presses buttons: the camera refuses
// ".gui.button", its telnet side floods, and presses still arrive; after the camera drops the
// channel the next press fails and connects again.
TEST_F(TelnetHostile, RefusedButtonThenFloodingTelnetStillTakesPresses)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "binding telnet port 23 needs root";
    HostileCamera camera("telnet-flood");
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    CDevice device;
    device.address = camera.Address();
    device.useFrameHeader = 1;
    FakeLinkHost host;
    host.device = &device;

    const ResourceValuePtr press(MakeStringValue("-u"));
    EXPECT_FALSE(SetDeviceResource(*press, host, ".gui.button")) << "refused with 160";
    ASSERT_TRUE(device.telnetButtons);
    ASSERT_TRUE(Pump([&] { return host.client.connected != 0; }, 5s));
    Pump([] { return false; }, 1s);
    EXPECT_TRUE(SetDeviceResource(*press, host, ".gui.button"));
    EXPECT_LE(host.client.PendingWriteBytes(), kTelnetWriteBufferCap);
}

TEST_F(TelnetHostile, ResettingTelnetSideMakesTheNextPressConnectAgain)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "binding telnet port 23 needs root";
    HostileCamera camera("telnet-reset");
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    CDevice device;
    device.address = camera.Address();
    device.useFrameHeader = 1;
    device.telnetButtons = true;
    FakeLinkHost host;
    host.device = &device;

    const ResourceValuePtr press(MakeStringValue("-u"));
    int attempts = 0;
    // Each press while the channel is down fails and starts a new connection, which the camera
    // resets again.
    for (; attempts < 3; ++attempts) {
        EXPECT_FALSE(SetDeviceResource(*press, host, ".gui.button"));
        Pump([&] { return host.client.connected != 0; }, 2s);
        Pump([&] { return host.client.connected == 0; }, 2s);
    }
    std::lock_guard lock(warningsMutex);
    EXPECT_TRUE(qtWarnings.empty()) << qtWarnings.front();
}

}  // namespace
