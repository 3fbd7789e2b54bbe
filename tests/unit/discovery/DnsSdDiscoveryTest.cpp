/*
 * Feeds browse and resolve replies straight into DnsSdDiscovery and checks the effect on the
 * device list, the menu entries, the log and the requests made to the browser. A browse reply
 * creates or removes a record for a name on an interface, and a later resolve reply fills in the
 * address and gives the record its menu entry. The fixture wires these objects around a fake
 * browser that records calls, so most tests run on one thread without a network. The last tests
 * cover the browse loop on its own thread and CBonjourScanner's address choice and idle wait.
 */
#include "CBonjourScanner.h"
#include "DeviceList.h"
#include "DnsSdDiscovery.h"
#include "FakeDevicesMenu.h"

#include "CapturedLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Records what the handlers ask of the browser.
class FakeServiceBrowser : public IServiceBrowser {
public:
    std::vector<std::string> resolves;  // "name/interface"
    std::vector<std::string> ended;
    // Atomic, like the flag below, because the browse loop test reads it while the loop runs on
    // another thread.
    std::atomic<int> polls{0};
    std::atomic<bool> browsing{false};

    void SetCallbacks(BrowseCallback, ResolveCallback) override {}
    bool StartBrowsing(const std::string&, const std::string&) override { return browsing = true; }
    void StopBrowsing() override { browsing = false; }
    bool ResolveService(const BrowseResult& result) override
    {
        resolves.push_back(result.serviceName + "/" + std::to_string(result.interfaceIndex));
        return true;
    }
    void EndResolve(const BrowseResult& result) override
    {
        ended.push_back(result.serviceName + "/" + std::to_string(result.interfaceIndex));
    }
    void PollReplies() override
    {
        ++polls;
        // The pause keeps the browse loop from spinning, as this fake has no replies to wait for.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

// With added left true this is an announcement; false makes it a goodbye.
BrowseResult Reply(const std::string& name, std::uint32_t interfaceIndex, bool added = true)
{
    return {interfaceIndex, name, "_vexo-rovov._tcp.", "local.", added};
}

struct DnsSdFixture : ::testing::Test {
    FakeDevicesMenu menu;
    DeviceList devices{menu};
    // The unique_ptr built on the next line takes ownership, and this plain pointer only lets
    // tests look inside. Members are initialised in declaration order, so the menu, the list and
    // the browser must stay above discovery.
    FakeServiceBrowser* browser = new FakeServiceBrowser;
    DnsSdDiscovery discovery{std::unique_ptr<IServiceBrowser>(browser), devices, menu};
    // Holds one value per hook call, so an empty vector means no call, while a single false means
    // a call that does not ask for playback to stop.
    std::vector<bool> currentRemoved;

    DnsSdFixture()
    {
        // The label checks expect an empty menu until a device resolves, so the initial item has
        // to go first.
        menu.RemoveFirstItem();
        devices.SetCurrentRemovedHook([this](bool stopPlayback) { currentRemoved.push_back(stopPlayback); });
    }

    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const auto& entry : menu.entries())
            labels.push_back(std::to_string(entry.id) + " " + entry.label);
        return labels;
    }
};

TEST_F(DnsSdFixture, RepeatsAndInterfaces)
{
    discovery.OnBrowseReply(Reply("Cam A", 2));
    discovery.OnBrowseReply(Reply("Cam A", 2));
    discovery.OnBrowseReply(Reply("CAM a", 2));
    EXPECT_EQ(devices.Count(), 1u) << "the same name on the same interface is a repeat, in any case";
    discovery.OnBrowseReply(Reply("Cam A", 3));
    EXPECT_EQ(devices.Count(), 2u) << "another interface gives another record";
    // Three replies for interface 2 led to one request, and it carries the spelling of the first.
    EXPECT_EQ(browser->resolves, (std::vector<std::string>{"Cam A/2", "Cam A/3"}));
    EXPECT_TRUE(Labels().empty()) << "no entry before the first resolve reply";

    const CDevice* first = devices.Find([](const CDevice&) { return true; });
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->description, "VEXO Network Camera");
    EXPECT_EQ(first->useFrameHeader, 1);
    EXPECT_EQ(first->browseReply.serviceType, "_vexo-rovov._tcp.");

    // A resolve reply names no interface, so it is matched by name alone, ignoring case, and
    // reaches the records on interfaces 2 and 3. Their entries get consecutive ids, 32788 and
    // 32789.
    discovery.OnResolveReply({"cam a", "cam-a.local.", "10.77.0.21"});
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32788 Cam A (10.77.0.21)", "32789 Cam A (10.77.0.21)"}))
        << "one resolve reply completes both, each with its own entry";
}

TEST_F(DnsSdFixture, SecondResolveUpdatesTheRecordButNotItsEntry)
{
    discovery.OnBrowseReply(Reply("Cam", 2));
    discovery.OnResolveReply({"Cam", "cam.local.", "10.77.0.21"});
    discovery.OnResolveReply({"Cam", "cam2.local.", "10.77.0.22"});
    // The entry keeps the label made from the first reply, .21, while the record below has moved
    // on to .22. Code that needs the present address must read the record and not the menu text.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32788 Cam (10.77.0.21)"}));
    const CDevice* device = devices.FindByMenuId(32788);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->description, "Cam (10.77.0.22)");
    EXPECT_EQ(device->address, "10.77.0.22");
    EXPECT_EQ(device->hostName, "cam2.local.");
}

TEST_F(DnsSdFixture, UnresolvableHostStillGetsItsEntry)
{
    discovery.OnBrowseReply(Reply("Cam", 2));
    discovery.OnResolveReply({"Cam", "nowhere.local.", ""});
    // An empty address means the host lookup found nothing; the label then has empty brackets
    // instead of the entry being held back.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32788 Cam ()"}));
}

TEST_F(DnsSdFixture, GoodbyeRemovesTheRecordOnItsInterfaceOnly)
{
    discovery.OnBrowseReply(Reply("Cam", 2));
    discovery.OnBrowseReply(Reply("Cam", 3));
    discovery.OnResolveReply({"Cam", "cam.local.", "10.77.0.21"});

    // The first goodbye has an unknown name and the second a known name on an unused interface;
    // both name and interface must match before a record is removed.
    discovery.OnBrowseReply(Reply("Other", 2, false));
    discovery.OnBrowseReply(Reply("Cam", 4, false));
    EXPECT_EQ(devices.Count(), 2u) << "a goodbye without a matching record changes nothing";
    EXPECT_TRUE(browser->ended.empty());

    discovery.OnBrowseReply(Reply("CAM", 2, false));
    EXPECT_EQ(devices.Count(), 1u);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32789 Cam (10.77.0.21)"}));
    // The request is ended with the goodbye's own reply, hence the spelling CAM although the
    // record was announced as Cam.
    EXPECT_EQ(browser->ended, (std::vector<std::string>{"CAM/2"})) << "its resolve request ends with it";
    // No device was chosen here, so removing a record must not call the hook.
    EXPECT_TRUE(currentRemoved.empty());
}

TEST_F(DnsSdFixture, GoodbyeOfTheCurrentDeviceClearsItWithoutStoppingPlayback)
{
    discovery.OnBrowseReply(Reply("Cam", 2));
    discovery.OnResolveReply({"Cam", "cam.local.", "10.77.0.21"});
    // 32788 is the first id handed out, so it finds the only record.
    devices.SetCurrentDevice(devices.FindByMenuId(32788));

    discovery.OnBrowseReply(Reply("Cam", 2, false));
    EXPECT_EQ(devices.currentDevice(), nullptr);
    // One call with false: the current device is cleared, but playback is not told to stop.
    EXPECT_EQ(currentRemoved, (std::vector<bool>{false}));
    EXPECT_TRUE(Labels().empty());
    // The freed id is handed out again; a returning service is a new record with a new request.
    discovery.OnBrowseReply(Reply("Cam", 2));
    // The old record and its request are gone, so the service has to resolve again before it is
    // listed, and it gets 32788 and not 32789.
    discovery.OnResolveReply({"Cam", "cam.local.", "10.77.0.21"});
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32788 Cam (10.77.0.21)"}));
}

TEST_F(DnsSdFixture, EachBrowseEventIsOneInfoLine)
{
    CapturedLog log;
    discovery.OnBrowseReply(Reply("Cam A", 2));
    discovery.OnBrowseReply(Reply("Cam A", 2));  // a repeat changes nothing and says nothing
    discovery.OnResolveReply({"Cam A", "cam-a.local.", "10.77.0.2"});
    discovery.OnBrowseReply(Reply("Cam A", 2, false));
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               R"(vexo.discovery: DNS-SD: service "Cam A" added on interface 2, resolving)",
                               R"(vexo.discovery: DNS-SD: service "Cam A" resolved to 10.77.0.2 (host cam-a.local.))",
                               R"(vexo.discovery: DNS-SD: service "Cam A" removed on interface 2)"}));
}

TEST_F(DnsSdFixture, BrowseLoopPollsUntilRunningIsCleared)
{
    std::atomic<bool> running{true};
    std::thread loop([&] { discovery.RunBrowseLoop(running); });
    // Waiting for the third poll shows that the loop repeats, before it is told to stop.
    while (browser->polls < 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    running = false;
    // The join must come before the check, since browsing is ended on the loop's thread.
    loop.join();
    EXPECT_FALSE(browser->browsing) << "browsing ends with the loop";
}

TEST(BonjourScanner, ResolvedAddressIsTheLastOneLookedUp)
{
    // The lookup is passed in as a function, so the choice among several addresses is tested
    // without a name service.
    const auto twoAddresses = [](const std::string& host) {
        EXPECT_EQ(host, "cam.local.");
        return std::vector<std::string>{"10.77.0.21", "10.77.0.22"};
    };
    const ResolvedService two = CBonjourScanner::MakeResolvedService("Cam", "cam.local.", twoAddresses);
    EXPECT_EQ(two.address, "10.77.0.22");
    EXPECT_EQ(two.hostTarget, "cam.local.");
    // A lookup without results gives an empty address, the same input the fixture's unresolvable
    // host case uses.
    const auto none = [](const std::string&) { return std::vector<std::string>{}; };
    EXPECT_EQ(CBonjourScanner::MakeResolvedService("Cam", "x.local.", none).address, "");
}

TEST(BonjourScanner, WithoutBrowsingAPassWaitsASecondAndResolvesNothing)
{
    CBonjourScanner scanner;
    EXPECT_FALSE(scanner.ResolveService(Reply("Cam", 2))) << "no browse running";
    EXPECT_EQ(scanner.ResolveRequestCount(), 0u);
    const auto started = std::chrono::steady_clock::now();
    scanner.PollReplies();
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lower limit leaves 50 ms of slack below one second; the wait keeps a loop around
    // PollReplies from spinning when there is no browse to read.
    EXPECT_GE(waited, std::chrono::milliseconds(950));
    EXPECT_LT(waited, std::chrono::milliseconds(1500));
}

}  // namespace
