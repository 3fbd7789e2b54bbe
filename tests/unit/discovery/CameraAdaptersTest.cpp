/*
 * Checks how network adapters become camera entries in the device list and leave it again. The
 * plain rules come first: the camera's address, which interface names count, and which of an
 * adapter's addresses is used. The fixture then runs listing at start, plugging in and unplugging
 * on the test's own thread, with fakes for the adapter table, the product reads and the reverse
 * lookups. The last test sends the same events through real worker threads while the list is being
 * read.
 */
#include "AdapterChangeWorker.h"
#include "CameraAdapters.h"
#include "DeviceRefresh.h"
#include "FakeDevicesMenu.h"
#include "FakeFrameServices.h"
#include "FakePlayback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <thread>

namespace {

// The two addresses differ only in their first three bytes, which decide whether an adapter counts
// as a camera's.
constexpr std::array<std::uint8_t, 6> kCameraMac{0x00, 0x5C, 0x2E, 0x00, 0x01, 0x02};
constexpr std::array<std::uint8_t, 6> kOtherMac{0x02, 0x11, 0x22, 0x00, 0x01, 0x02};

// By default the adapter has a camera's hardware address and a fixed IP address, so a test names
// only what departs from that. The index sets both names: index 7 gives "eth7" and the record name
// "{7}".
NetworkAdapterInfo Adapter(std::uint32_t index, std::vector<std::string> addresses, bool dhcp = false,
                           const std::string& description = "Network adapter (veth)",
                           std::array<std::uint8_t, 6> mac = kCameraMac)
{
    NetworkAdapterInfo adapter;
    adapter.name = "eth" + std::to_string(index);
    adapter.index = index;
    adapter.adapterName = AdapterNameForIndex(index);
    adapter.ipv4Addresses = std::move(addresses);
    adapter.dhcp = dhcp;
    adapter.description = description;
    adapter.hardwareAddress = mac;
    adapter.up = true;
    return adapter;
}

// A fake adapter table whose entries may change between reads (an address arriving late).
class FakeAdapterTable : public INetworkAdapterTable {
public:
    std::vector<NetworkAdapterInfo> Read() override
    {
        // Workers read the table on their own threads, so the count and the entries are guarded
        // together.
        std::lock_guard lock(mutex);
        ++reads;
        // The count is raised first, so a value of 4 makes the fourth read the first to see the
        // late addresses. With 0 the table never changes.
        if (addressAfterReads > 0 && reads >= addressAfterReads)
            for (auto& adapter : table)
                adapter.ipv4Addresses = lateAddresses;
        return table;
    }

    std::mutex mutex;
    std::vector<NetworkAdapterInfo> table;
    int reads = 0;
    int addressAfterReads = 0;
    std::vector<std::string> lateAddresses;
};

// Cameras by address: what each answers to the product reads; reverse lookups by address.
struct FakeCameras {
    std::map<std::string, std::pair<std::string, std::string>> products;  // address -> name, serial
    std::map<std::string, std::string> hostNames;
    std::vector<std::string> reads;

    ProductTextReader Reader()
    {
        // The function keeps a pointer to this object, which must therefore outlive whatever holds
        // the reader.
        return [this](CDevice& device, const std::string& path) -> std::optional<std::string> {
            // Noted before the lookup, so reads that get no answer are listed too, with the header
            // setting in force at that moment.
            reads.push_back(device.address.get() + " " + path + " header " + std::to_string(device.useFrameHeader));
            const auto found = products.find(device.address.get());
            if (found == products.end())
                return std::nullopt;
            // Any path other than the product name is answered with the serial number.
            const std::string& answer = path == kProductNamePath ? found->second.first : found->second.second;
            // An empty text stands for a camera that does not give this value.
            return answer.empty() ? std::nullopt : std::optional<std::string>(answer);
        };
    }
    ReverseLookup Lookup()
    {
        return [this](const std::string& address) -> std::optional<std::string> {
            const auto found = hostNames.find(address);
            return found == hostNames.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
    }
};

TEST(CameraAdapterRules, CameraAddressIsTheAdapterAddressPlusOne)
{
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.0.1", "192.168.0.2"},   {"10.0.0.255", "10.0.1.0"}, {"10.255.255.255", "11.0.0.0"},
        {"0.0.0.0", "0.0.0.1"},           {"255.255.255.255", ""},    {"not an address", ""},
        {"10.1", ""} /* shorthand forms are no adapter address */, {"", ""},
    };
    for (const auto& [adapter, camera] : cases)
        EXPECT_EQ(CameraAddressFor(adapter), camera) << adapter;
}

TEST(CameraAdapterRules, EventsOfCameraAdaptersGoToTheWorker)
{
    // For USB names the vendor and product numbers count as a pair: VID_7A3E is accepted with
    // PID_1002 but not with PID_1004.
    const std::pair<const char*, bool> cases[] = {
        {"net#VEXO#{7}", true},
        {"net#USB#VID_7A3E&PID_1002#{4}", true},
        {"net#USB#VID_045E&PID_0301#{4}", true},
        {"net#usb#vid_7a3e&pid_1002#{4}", true},  // upper-cased before the test
        {"net#USB#VID_7A3E&PID_1004#{4}", false},
        {"net#{3}", false},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(IsCameraAdapterInterface(name), expected) << name;
}

TEST(CameraAdapterRules, RecordNamesMatchWholeFieldsOfTheInterfaceName)
{
    struct Case {
        const char* name;
        const char* interfaceName;
        bool matches;
    };
    // Fields are separated by # and must match to their end, so "{3}" is found neither in "{30}"
    // nor in "{3}x". A record name may itself span several fields.
    const Case cases[] = {
        {"{3}", "net#VEXO#{3}", true},                       // adapter listed at start
        {"net#VEXO#{3}", "net#VEXO#{3}", true},              // record made on arrival
        {"{3}", "net#VEXO#{30}", false},                     // eth1 is not eth10
        {"{3}", "net#VEXO#{13}", false},                     // nor veth1
        {"net#VEXO#{3}", "net#VEXO#{31}", false},
        {"", "net#VEXO#{3}", false},                         // an unnamed record matches nothing
        {"VEX", "net#VEXO#{3}", false},                      // part of a field
        {"{3}", "net#VEXO#USB#VID_7A3E&PID_1002#{3}", true},
        {"{3}", "NET#VEXO#{3}x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NameOccursInInterfaceName(c.name, c.interfaceName), c.matches) << c.name << " in " << c.interfaceName;
}

TEST(FindAdapterAddress, DhcpAndFixedAddressRules)
{
    struct Case {
        const char* what;
        NetworkAdapterInfo adapter;
        const char* expected;
    };
    const Case cases[] = {
        {"DHCP USB adapter: first address not ending in 0",
         Adapter(7, {"169.254.3.0", "169.254.3.9", "10.0.0.1"}, true, "VEXO IR Camera on USB (cdc_ether)"),
         "169.254.3.9"},
        {"DHCP IEEE-1394 adapter counts as serial bus", Adapter(7, {"10.4.4.4"}, true, "Adapter on 1394"), "10.4.4.4"},
        {"DHCP other adapter with a .1 address", Adapter(7, {"192.168.7.20", "192.168.8.1"}, true), "192.168.8.1"},
        {"DHCP other adapter without a .1 address", Adapter(7, {"192.168.7.20"}, true), ""},
        {"DHCP adapter still at 0.0.0.0 (other bus)", Adapter(7, {"0.0.0.0"}, true), ""},
        {"fixed address: the first one as it stands", Adapter(7, {"10.77.5.0", "10.77.6.1"}), "10.77.5.0"},
        {"fixed adapter without address", Adapter(7, {}), ""},
    };
    // The loopback adapter comes first, so an answer picked by position instead of by name would
    // be wrong.
    for (const Case& c : cases)
        EXPECT_EQ(FindAdapterAddress({Adapter(1, {"127.0.0.1"}), c.adapter}, "net#VEXO#{7}"), c.expected) << c.what;

    // The adapter is the first whose name occurs in the interface name: eth1 is not eth10.
    const std::vector<NetworkAdapterInfo> table{Adapter(1, {"10.0.1.1"}), Adapter(10, {"10.0.10.1"})};
    EXPECT_EQ(FindAdapterAddress(table, "net#VEXO#{10}"), "10.0.10.1");
    EXPECT_EQ(FindAdapterAddress(table, "net#VEXO#{1}"), "10.0.1.1");
    EXPECT_EQ(FindAdapterAddress(table, "net#VEXO#{11}"), "");
}

struct CameraAdapterFixture : ::testing::Test {
    // Members are initialised in the order they are declared: refresh needs menu and frame, and
    // devices refers into refresh, so these lines must keep their order.
    std::shared_ptr<FakeDevicesMenu> menu = std::make_shared<FakeDevicesMenu>();
    std::shared_ptr<FakeFrameServices> frame = std::make_shared<FakeFrameServices>();
    DeviceRefresh refresh{menu, frame};
    DeviceList& devices = refresh.devices();
    FakeCameras cameras;
    std::vector<bool> currentRemoved;  // stopPlayback of each call of the list's hook

    CameraAdapterFixture()
    {
        // Entries already in the menu would otherwise show up in Labels.
        while (menu->ItemCount() > 0)
            menu->RemoveFirstItem();
        devices.SetCurrentRemovedHook([this](bool stop) { currentRemoved.push_back(stop); });
    }

    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const auto& entry : menu->entries())
            labels.push_back(entry.label);
        return labels;
    }
    // Finds a record by its position in the list. Positions shift when a record is removed, so
    // look it up anew after a change; at() throws if the position does not exist.
    CDevice& Record(std::size_t i)
    {
        std::vector<CDevice*> all;
        devices.ForEach([&all](CDevice& device) { all.push_back(&device); });
        return *all.at(i);
    }
};

TEST_F(CameraAdapterFixture, StartUpListsCameraAdaptersWithLocalLabels)
{
    cameras.products["10.0.0.2"] = {"VEXO IR Camera 640", "123456"};
    cameras.hostNames["10.0.1.2"] = "cam5.lab.example";
    std::vector<NetworkAdapterInfo> table{
        Adapter(2, {"10.0.0.1"}),                                                        // answers
        Adapter(3, {"10.0.1.1"}, false, "VEXO Camera on USB (cdc_ether)"),               // host name only
        Adapter(4, {"10.0.2.1"}),                                                        // nothing
        Adapter(5, {"10.0.3.1"}, false, "Network adapter (veth)", kOtherMac),            // not the maker's
        Adapter(6, {}),                                                                  // no address yet
    };
    // Gives the third adapter the highest value in its last two bytes, for the host name checked
    // below.
    table[2].hardwareAddress[4] = 0xFF;
    table[2].hardwareAddress[5] = 0xFF;
    EnumerateCameraAdapters(devices, *menu, table, cameras.Reader(), cameras.Lookup());

    // Five adapters give three entries: the one with the foreign hardware address and the one
    // without an IP address are left out. The label falls back from product name and serial number
    // to the first part of the host name, then to the bare address.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"VEXO IR Camera 640 (123456) (Local)",
                                                  "cam5 (10.0.1.2) (Local)", "10.0.2.2 (Local)"}));
    ASSERT_EQ(devices.Count(), 3u);
    EXPECT_EQ(Record(0).name, "{2}");
    EXPECT_EQ(Record(0).address, "10.0.0.2");
    EXPECT_EQ(Record(0).description, "VEXO IR Camera 640 (123456)");
    EXPECT_EQ(Record(0).serialNumber, "123456");
    // With a serial number, the name ends in its last four digits: 123456 gives 3456.
    EXPECT_EQ(Record(0).hostName, "ROVOV3456");
    EXPECT_EQ(Record(0).useFrameHeader.load(), 1);
    EXPECT_EQ(Record(0).menuId, 32788u);
    EXPECT_EQ(Record(1).description, "cam5.lab.example");
    EXPECT_EQ(Record(1).useFrameHeader.load(), 0) << "the USB adapter's camera is of the older generation";
    // Without a serial number, the last two bytes of the hardware address are used as one decimal
    // number: 01 02 is 258, padded to 0258, and FF FF below is 65535.
    EXPECT_EQ(Record(1).hostName, "ROVOV0258");
    EXPECT_EQ(Record(2).description, "Network adapter (veth)");
    EXPECT_EQ(Record(2).hostName, "ROVOV65535");
    // The generation is known before the reads: the USB camera is asked without frame header.
    EXPECT_EQ(cameras.reads[2], "10.0.1.2 .version.product.name header 0");
}

TEST_F(CameraAdapterFixture, PluggedInCameraIsListedUnderItsBareAddressOrItsHostName)
{
    cameras.products["10.0.0.2"] = {"VEXO IR Camera 640", "77"};
    cameras.hostNames["10.0.1.2"] = "cam5.lab.example";
    EXPECT_EQ(AddPluggedCameraAdapter(devices, *menu, "net#VEXO#{7}", "10.0.0.2", cameras.Reader(), cameras.Lookup()),
              32788u);
    AddPluggedCameraAdapter(devices, *menu, "net#VEXO#{8}", "10.0.1.2", cameras.Reader(), cameras.Lookup());
    AddPluggedCameraAdapter(devices, *menu, "net#VEXO#{9}", "10.0.2.2", cameras.Reader(), cameras.Lookup());
    // Unlike at start, the product name goes only into the description; the label keeps the
    // address, and nothing is marked as local.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"10.0.0.2", "cam5 (10.0.1.2)", "10.0.2.2"}));
    EXPECT_EQ(Record(0).name, "net#VEXO#{7}");
    EXPECT_EQ(Record(0).description, "VEXO IR Camera 640 (77)");
    EXPECT_EQ(Record(0).useFrameHeader.load(), 1);
    EXPECT_FALSE(Record(0).isLocal);
    EXPECT_EQ(Record(1).description, "cam5.lab.example");
    EXPECT_EQ(Record(2).description, "");
}

TEST_F(CameraAdapterFixture, UnplugRemovesTheMatchingRecordAndStopsPlaybackOfTheCurrentOne)
{
    // The indexes 3, 30 and 13 contain one another as text, so a match on part of a number would
    // remove the wrong record.
    std::vector<NetworkAdapterInfo> table{Adapter(3, {"10.0.3.1"}), Adapter(30, {"10.0.30.1"})};
    EnumerateCameraAdapters(devices, *menu, table, cameras.Reader(), cameras.Lookup());
    AddPluggedCameraAdapter(devices, *menu, "net#VEXO#{13}", "10.0.13.2", cameras.Reader(), cameras.Lookup());
    ASSERT_TRUE(devices.SetCurrentDevice(&Record(2)));

    // Unplugging an adapter no record stands for changes nothing.
    EXPECT_FALSE(RemoveUnpluggedCameraAdapter(devices, "net#VEXO#{1}"));
    EXPECT_EQ(devices.Count(), 3u);

    // eth10's unplug takes its own record, not eth1's.
    EXPECT_TRUE(RemoveUnpluggedCameraAdapter(devices, "net#VEXO#{30}"));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"10.0.3.2 (Local)", "10.0.13.2"}));
    EXPECT_TRUE(currentRemoved.empty());

    // The current device: the window is told to stop playback (through the hook); the record
    // stays current until it has, then is cleared.
    EXPECT_TRUE(RemoveUnpluggedCameraAdapter(devices, "net#VEXO#{13}"));
    // One call in all, with stop set; the earlier removal of another record did not reach the
    // hook.
    EXPECT_EQ(currentRemoved, std::vector<bool>{true});
    EXPECT_TRUE(devices.IsCurrentDeviceRemoved());
    EXPECT_TRUE(devices.ClearRemovedCurrentDevice());
    EXPECT_EQ(Labels(), (std::vector<std::string>{"10.0.3.2 (Local)"}));
}

TEST_F(CameraAdapterFixture, ArrivalWaitsForTheAddressThenListsTheCamera)
{
    auto table = std::make_shared<FakeAdapterTable>();
    table->table = {Adapter(7, {"0.0.0.0"}, true, "VEXO Camera on USB (rndis_host)")};
    table->addressAfterReads = 4;
    table->lateAddresses = {"169.254.10.1"};
    // With an empty serial number, the description is the product name without parentheses.
    cameras.products["169.254.10.2"] = {"VEXO IR Camera 384", ""};
    refresh.SetAdapterServices({table, cameras.Reader(), cameras.Lookup()});

    int pauses = 0;
    // Run is called directly with a pause that only counts, so the test neither starts a thread
    // nor waits.
    AdapterChangeWorker::Run(refresh, AdapterChange::Arrival, "net#VEXO#USB#VID_7A3E&PID_1002#{7}",
                             [&pauses] { ++pauses; });
    // The address appears on the fourth read, and a pause goes with each read, the successful one
    // included.
    EXPECT_EQ(pauses, 4);
    EXPECT_EQ(Labels(), std::vector<std::string>{"169.254.10.2"});
    EXPECT_EQ(Record(0).description, "VEXO IR Camera 384");
}

TEST_F(CameraAdapterFixture, AnAdapterWithoutAddressIsNeverListed)
{
    auto table = std::make_shared<FakeAdapterTable>();
    table->table = {Adapter(7, {"0.0.0.0"}, false)};
    refresh.SetAdapterServices({table, cameras.Reader(), cameras.Lookup()});
    int pauses = 0;
    AdapterChangeWorker::Run(refresh, AdapterChange::Arrival, "net#VEXO#{7}", [&pauses] { ++pauses; });
    // The number of attempts is bounded, so a worker ends even if the address never comes.
    EXPECT_EQ(pauses, AdapterChangeWorker::kAddressAttempts);
    EXPECT_EQ(table->reads, AdapterChangeWorker::kAddressAttempts);
    EXPECT_EQ(devices.Count(), 0u);
    EXPECT_TRUE(cameras.reads.empty()) << "no camera is asked";
}

TEST_F(CameraAdapterFixture, EnumerationPassListsCameraAdaptersAfterEmptyingTheList)
{
    auto table = std::make_shared<FakeAdapterTable>();
    table->table = {Adapter(2, {"10.77.9.1"})};
    refresh.SetAdapterServices({table, cameras.Reader(), cameras.Lookup()});
    // This entry is there to be removed: the pass empties the list first, and the camera found
    // afterwards gets the first menu id although an entry existed before.
    refresh.AddManualEntry(0x0A000002);
    refresh.EnumerateDevices();
    EXPECT_EQ(Labels(), std::vector<std::string>{"10.77.9.2 (Local)"});
    EXPECT_EQ(Record(0).menuId, 32788u);
}

TEST(AdapterChangeWorkerThreads, PlugAndUnplugRunOnWorkersWhileTheListIsInUse)
{
    auto menu = std::make_shared<FakeDevicesMenu>();
    auto refresh = std::make_shared<DeviceRefresh>(menu, std::make_shared<FakeFrameServices>());
    auto table = std::make_shared<FakeAdapterTable>();
    table->table = {Adapter(7, {"10.77.7.1"})};
    // Without a reader or a lookup there is nothing to ask, so the camera is listed under its bare
    // address.
    refresh->SetAdapterServices({table, nullptr, nullptr});
    // Polls for at most 500 times 10 ms, about five seconds. The count is compared once more at
    // the end, because the loop also stops when the time is up.
    const auto waitFor = [&refresh](std::size_t count) {
        for (int i = 0; i < 500 && refresh->devices().Count() != count; ++i) {
            // The user-interface thread walks the list meanwhile.
            refresh->devices().ForEach([](CDevice& device) { (void)device.address.get(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return refresh->devices().Count() == count;
    };

    // Declared after refresh, table and menu, so it is destroyed before them when the test ends.
    WorkerGroup workers(AdapterChangeWorker::kStopBound);
    // Events of other adapters start nothing.
    EXPECT_FALSE(OnNetworkAdapterChange(workers, refresh, {AdapterChange::Arrival, "net#{7}"}));
    EXPECT_TRUE(OnNetworkAdapterChange(workers, refresh, {AdapterChange::Arrival, "net#VEXO#{7}"}));
    // The removal must not be sent before the arrival has made its record, or it could find
    // nothing to remove.
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(menu->entries().back().label, "10.77.7.2");
    EXPECT_TRUE(OnNetworkAdapterChange(workers, refresh, {AdapterChange::Removal, "net#VEXO#{7}"}));
    ASSERT_TRUE(waitFor(0));
}

}  // namespace
