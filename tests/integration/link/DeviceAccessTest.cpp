// Device resource access against vexo-camsim: the login sequence and the switch to telnet buttons.
#include "CamsimProcess.h"
#include "FakeLinkHost.h"

#include "DeviceResourceAccess.h"
#include "LinkSettings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The telnet channel needs an event loop, as on the user-interface thread of the program.
QCoreApplication& Application()
{
    // QCoreApplication keeps references to argc and argv for as long as it lives, so these are
    // static like the application itself. It is built on the first call, and later tests in the
    // same process share it.
    static int argc = 1;
    static char name[] = "link_device_integration_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// The simulator's telnet service listens on the real telnet port 23, which needs root.
#define RequireTelnetPort()                                              \
    do {                                                                 \
        if (::geteuid() != 0)                                            \
            GTEST_SKIP() << "binding telnet port 23 needs root";         \
    } while (false)

// Runs the event loop on the calling thread until the condition holds or the time is up, then asks
// once more so that a change made by the last events still counts. With a condition that is never
// true it simply lets events run for the whole timeout.
bool ProcessEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Lists the kinds of all logged records in order. The optional vectors are appended to, not
// cleared, so when passed in empty their entry i belongs to kind i; a record without the field
// adds 0.
std::vector<std::string> Kinds(const CamsimProcess& camera, std::vector<int>* results = nullptr,
                               std::vector<int>* connections = nullptr)
{
    std::vector<std::string> kinds;
    for (const auto& record : camera.LogRecords()) {
        kinds.push_back(record["kind"].toString().toStdString());
        if (results)
            results->push_back(record["result"].toInt());
        if (connections)
            connections->push_back(record["conn"].toInt());
    }
    return kinds;
}

class NetworkDevice : public testing::Test {
protected:
    void SetUp() override { host.device = &device; }
    // The link settings are shared by the whole process, so a password changed by one test would
    // make the logins of later tests fail.
    void TearDown() override { SetLinkSettings(LinkSettings{}); }

    // Call it once the camera is ready, since its address is empty before that. The useFrameHeader
    // value has to match whether the simulator was started with --header.
    void Use(const CamsimProcess& camera, int useFrameHeader)
    {
        device.address = camera.Address();
        device.useFrameHeader = useFrameHeader;
    }

    // Declared before the host, which holds a pointer to it, so the device is destroyed after the
    // host.
    CDevice device;
    FakeLinkHost host;
};

TEST_F(NetworkDevice, LoginIsRequestedThenTheRequestIsRepeatedOnAThirdConnection)
{
    CamsimProcess camera({"--require-login", "--header"});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    Use(camera, 1);

    const auto name = GetDeviceResource(&device, host, ".version.product.name");
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->payload.text, "VEXO IR Camera 640");

    std::vector<int> results;
    std::vector<int> connections;
    // The first get is refused with 170, the login is accepted with 0, and the repeated get
    // returns 0 with the value. The caller sees only the final answer.
    EXPECT_EQ(Kinds(camera, &results, &connections), (std::vector<std::string>{"get", "login", "get"}));
    EXPECT_EQ(results, (std::vector<int>{170, 0, 0}));
    ASSERT_EQ(connections.size(), 3u);
    // Rising connection numbers show that each of the three requests opened a connection of its
    // own.
    EXPECT_LT(connections[0], connections[1]);
    EXPECT_LT(connections[1], connections[2]);
    EXPECT_TRUE(camera.LogRecords()[1]["accepted"].toBool());

    // The camera keeps the login: the next write needs one connection.
    const ResourceValuePtr freeze(MakeByteValue(1));
    EXPECT_TRUE(SetDeviceResource(*freeze, host, ".image.state.freeze.set"));
    // Three records from the get above plus one for this write; another refusal and login would
    // have made it six.
    EXPECT_EQ(camera.LogRecords().size(), 4u);
}

TEST_F(NetworkDevice, WriteAlsoLogsInOnCode170)
{
    CamsimProcess camera({"--require-login"});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    Use(camera, 0);
    SetIntResource(host, ".system.focus.speed", 50);
    EXPECT_EQ(Kinds(camera), (std::vector<std::string>{"set", "login", "set"}));
    // The last record is the repeated set, which must carry the same value as the refused one.
    EXPECT_EQ(camera.LogRecords().back()["value"].toInt(), 50);
}

TEST_F(NetworkDevice, WrongPasswordLeavesTheRequestRefused)
{
    CamsimProcess camera({"--require-login"});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    Use(camera, 0);
    LinkSettings wrong;
    wrong.password = "not-the-password";
    SetLinkSettings(wrong);

    EXPECT_EQ(GetDeviceResource(&device, host, ".version.product.name"), nullptr);
    std::vector<int> results;
    // The request is repeated even though the login failed, but only once: a second 170 ends the
    // exchange instead of starting another login.
    EXPECT_EQ(Kinds(camera, &results), (std::vector<std::string>{"get", "login", "get"}));
    EXPECT_EQ(results, (std::vector<int>{170, 1, 170}));
    // The raw file is searched and not the parsed records, so the password would be found in any
    // field or in a broken line.
    const std::string log = ReadFile(camera.LogFile());
    EXPECT_EQ(log.find("not-the-password"), std::string::npos) << "the password is never logged";
}

TEST_F(NetworkDevice, RefusedButtonSwitchesToTelnetAndTheNextPressArrivesThere)
{
    RequireTelnetPort();
    // Has to exist before the first write, because the refusal of that write starts the telnet
    // connection, which needs the application's event loop.
    Application();
    CamsimProcess camera({"--header", "--refuse-button", "--telnet-port", "23"});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    Use(camera, 1);

    const ResourceValuePtr up(MakeStringValue("u"));
    // This press is lost: the camera refuses it, the call returns false, and what remains is the
    // mark on the device that sends later presses over telnet.
    EXPECT_FALSE(SetDeviceResource(*up, host, ".gui.button"));
    EXPECT_TRUE(device.telnetButtons);

    const ResourceValuePtr press(MakeStringValue("-u"));
    // No events have run since the refusal, so the connection cannot have been completed and the
    // press fails instead of being queued.
    EXPECT_FALSE(SetDeviceResource(*press, host, ".gui.button")) << "the channel is not up yet";

    ASSERT_TRUE(ProcessEventsUntil([&] { return host.client.connected != 0; }));
    // Written in another case on purpose: the button path must be recognised whatever its letter
    // case, or this press would go to the resource service.
    EXPECT_TRUE(SetDeviceResource(*press, host, ".GUI.Button"));
    // Lets the press go out and the camera's option requests be answered. It must come before the
    // log checks, since WaitForRecord sleeps without running Qt events.
    ProcessEventsUntil([] { return false; }, 300ms);

    auto hasRecord = [&](const char* kind, const char* field, const char* value) {
        return camera.WaitForRecord([&](const QJsonObject& record) {
            return record["kind"].toString() == kind && record[field].toString() == value;
        });
    };
    EXPECT_TRUE(hasRecord("telnet", "line", "bt -u"));
    // Answers to the camera's DO TERMINAL-TYPE, WILL ECHO, WILL SUPPRESS-GO-AHEAD and to its
    // request for the terminal type (an empty one).
    for (const char* answer : {"fffb18", "fffe01", "fffd03", "fffa1800fff0"})
        EXPECT_TRUE(hasRecord("telnet-option", "bytes", answer)) << answer;
    int buttonSets = 0;
    for (const auto& record : camera.LogRecords())
        buttonSets += record["kind"].toString() == "set";
    // The one set is the refused press at the start; the two later presses must not add to it.
    EXPECT_EQ(buttonSets, 1) << "telnet presses do not go to the resource service";
}

TEST_F(NetworkDevice, SecondRefusingCameraUsesTheOpenTelnetConnection)
{
    RequireTelnetPort();
    Application();
    CamsimProcess first({"--header", "--refuse-button", "--telnet-port", "23"});
    // Both simulators can use port 23 because each listens on a loopback address of its own.
    CamsimProcess second({"--header", "--refuse-button", "--telnet-port", "23"});
    ASSERT_TRUE(first.Ready() && second.Ready());
    const ResourceValuePtr press(MakeStringValue("-d"));

    Use(first, 1);
    // Its result does not matter here; the refusal is needed only to get the telnet connection
    // opened.
    SetDeviceResource(*press, host, ".gui.button");
    ASSERT_TRUE(ProcessEventsUntil([&] { return host.client.connected != 0; }));

    CDevice other;
    other.address = second.Address();
    other.useFrameHeader = 1;
    host.device = &other;
    // The first press on the second camera still goes to its resource service, since the mark is
    // kept for each device and this one has not refused yet.
    EXPECT_FALSE(SetDeviceResource(*press, host, ".gui.button"));
    EXPECT_TRUE(other.telnetButtons);
    // Succeeds without a wait for events, unlike in the test before, because the host's one telnet
    // client is already connected. The line therefore shows up in the log of the first camera.
    EXPECT_TRUE(SetDeviceResource(*press, host, ".gui.button"));
    ProcessEventsUntil([] { return false; }, 300ms);

    EXPECT_TRUE(first.WaitForRecord([](const QJsonObject& r) { return r["line"].toString() == "bt -d"; }));
    for (const auto& record : second.LogRecords())
        EXPECT_FALSE(record["kind"].toString().startsWith("telnet")) << "no second telnet connection";
}

TEST_F(NetworkDevice, RefusalFromAnOlderCameraDoesNotSwitchToTelnet)
{
    RequireTelnetPort();
    Application();
    CamsimProcess camera({"--refuse-button", "--telnet-port", "23"});
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    // Zero for the frame header is what makes this an older camera; the simulator refuses the
    // button just as in the tests above.
    Use(camera, 0);
    const ResourceValuePtr up(MakeStringValue("u"));
    EXPECT_FALSE(SetDeviceResource(*up, host, ".gui.button"));
    EXPECT_FALSE(device.telnetButtons);
    // Gives a connection started by mistake the time to show up, as the checks below would
    // otherwise pass too early.
    ProcessEventsUntil([] { return false; }, 300ms);
    EXPECT_FALSE(host.client.connected);
    for (const auto& record : camera.LogRecords())
        EXPECT_NE(record["kind"].toString(), "telnet-connect");
}

}  // namespace
