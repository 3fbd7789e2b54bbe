/*
 * Checks the subnet scan at three levels: choosing adapters from an interface table, turning hits
 * into device records and menu entries, and exchanging real UDP datagrams on loopback. The middle
 * level runs on a fixture whose fake probe returns prepared hits by peer address and whose product
 * reads come from a map. Both must be filled before ScanNetworks() runs; the results are then read
 * back from the device list, the menu and the log of reads. The last level needs a second thread,
 * because the prober blocks while it listens for the responder.
 */
#include "DeviceRefresh.h"
#include "FakeDevicesMenu.h"
#include "FakeFrameServices.h"
#include "FakeSubnetProbe.h"
#include "NetBiosNodeStatus.h"
#include "NodeStatusProber.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

TEST(BuildAdapterList, KeepsUpLinksWithAnAddressInTableOrder)
{
    FakeSubnetProbe probe;
    probe.AddAdapter("eth0", "10.77.0.1");
    // table.back() is the adapter added last, so each such change must directly follow its
    // AddAdapter call.
    probe.table.back().ipv4PrefixLengths = {24};
    probe.AddAdapter("usb0", "192.168.0.1", true);
    probe.AddAdapter("lo", "127.0.0.1");
    probe.table.back().loopback = true;
    probe.AddAdapter("down0", "10.1.0.1");
    probe.table.back().up = false;
    probe.AddAdapter("bad0", "255.255.255.255");
    probe.AddAdapter("v6only", "");
    probe.table.back().ipv4Addresses.clear();
    probe.AddAdapter("two", "172.16.0.9");
    probe.table.back().ipv4Addresses.push_back("10.9.9.9");

    const AdapterList adapters = BuildAdapterList(probe.table);
    ASSERT_EQ(adapters.size(), 3u);
    EXPECT_EQ(adapters[0]->peerAddress, "10.77.0.2");
    EXPECT_FALSE(adapters[0]->isCameraAdapter);
    EXPECT_EQ(adapters[1]->peerAddress, "192.168.0.2");
    EXPECT_TRUE(adapters[1]->isCameraAdapter);
    EXPECT_EQ(adapters[2]->peerAddress, "172.16.0.10") << "the first address counts";
    EXPECT_EQ(adapters[0]->peerAddressValue, htonl(0x0A4D0002));
    EXPECT_EQ(adapters[0]->subnetBroadcastValue, htonl(0x0A4D00FF)) << "10.77.0.255, from the netmask";
    EXPECT_EQ(adapters[2]->subnetBroadcastValue, 0u) << "netmask unknown";
}

// A scan pass with a fake probe and fake product reads: which records and entries it makes.
struct ScanPassFixture : ::testing::Test {
    // menu and frame must stay declared before refresh: members are initialised in declaration
    // order, and refresh is built from both.
    std::shared_ptr<FakeDevicesMenu> menu = std::make_shared<FakeDevicesMenu>();
    std::shared_ptr<FakeFrameServices> frame = std::make_shared<FakeFrameServices>();
    DeviceRefresh refresh{menu, frame};
    std::shared_ptr<FakeSubnetProbe> probe = std::make_shared<FakeSubnetProbe>();
    // Product answers per address and path.
    std::map<std::string, std::map<std::string, std::string>> product;
    // Address and path of each read, in call order, including reads that got no answer.
    std::vector<std::string> reads;

    ScanPassFixture()
    {
        // Leaves only the entries made by the scan, so that the tests can compare the whole of
        // Labels().
        menu->RemoveFirstItem();
        // Logs before looking up, so a failed read shows in reads too. An unknown address or path
        // gives nullopt, which stands for a camera that does not answer. The count() check also
        // keeps operator[] from inserting an empty value.
        refresh.SetScanServices(probe, [this](CDevice& device, const std::string& path) -> std::optional<std::string> {
            reads.push_back(device.address + path);
            const auto camera = product.find(device.address);
            if (camera == product.end() || camera->second.count(path) == 0)
                return std::nullopt;
            return camera->second[path];
        });
    }

    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const auto& entry : menu->entries())
            labels.push_back(std::to_string(entry.id) + " " + entry.label);
        return labels;
    }
};

TEST_F(ScanPassFixture, NewCamerasGetRulePLabels)
{
    probe->AddAdapter("eth0", "10.0.0.1");
    // The key is the peer address, not the adapter's own 10.0.0.1. The names are padded to 15
    // characters as NetBIOS sends them, one with leading spaces too; the records must hold them
    // trimmed at both ends.
    probe->answers["10.0.0.2"] = {{"10.0.0.7", "X-CAM          "}, {"10.0.0.8", "  CAM          "}};
    product["10.0.0.7"] = {{".version.product.name", "X"}, {".version.product.serial", "123"}};

    refresh.ScanNetworks();

    EXPECT_EQ(probe->probed, (std::vector<std::string>{"10.0.0.2 INFRARED"}));
    // A product answer gives "name (serial)" before the address. Without one the label falls back
    // to the trimmed NetBIOS name, while the description becomes a fixed default.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32788 X (123) (10.0.0.7)", "32789 CAM (10.0.0.8)"}));
    const CDevice* answered = refresh.devices().FindByMenuId(32788);
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(answered->description, "X (123)");
    EXPECT_EQ(answered->name, "X-CAM");
    EXPECT_EQ(answered->useFrameHeader, 0);
    const CDevice* silent = refresh.devices().FindByMenuId(32789);
    ASSERT_NE(silent, nullptr);
    EXPECT_EQ(silent->description, "VEXO Network Camera");
    EXPECT_EQ(silent->name, "CAM");
    // The serial is read only after the name answered.
    EXPECT_EQ(reads, (std::vector<std::string>{"10.0.0.7.version.product.name", "10.0.0.7.version.product.serial",
                                               "10.0.0.8.version.product.name"}));
}

TEST_F(ScanPassFixture, NameWithoutSerialGivesTheNameAlone)
{
    probe->AddAdapter("eth0", "10.0.0.1");
    probe->answers["10.0.0.2"] = {{"10.0.0.9", "CAM"}};
    // The missing serial entry makes the second read return nullopt; the label must then carry no
    // empty parentheses.
    product["10.0.0.9"] = {{".version.product.name", "VEXO 880"}};
    refresh.ScanNetworks();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32788 VEXO 880 (10.0.0.9)"}));
}

TEST_F(ScanPassFixture, HitAtAKnownAddressSwitchesTheRecordToTheOlderGeneration)
{
    auto announced = std::make_unique<CDevice>();
    announced->name = "cam";
    announced->address = "10.0.0.7";
    announced->useFrameHeader = 1;
    // Takes 32788 without making a menu entry, which is why the new camera below gets 32789 and is
    // the only label.
    announced->menuId = refresh.devices().AllocateMenuId();
    // The list now owns the record. The pointer is used again after more records were added, so
    // adding must not move or free existing ones.
    CDevice* known = refresh.devices().Add(std::move(announced));
    // Announced but not resolved yet: no address, so a hit is its own record.
    auto unresolved = std::make_unique<CDevice>();
    unresolved->name = "other";
    unresolved->useFrameHeader = 1;
    refresh.devices().Add(std::move(unresolved));

    probe->AddAdapter("eth0", "10.0.0.1");
    probe->AddAdapter("eth1", "192.168.5.1");
    probe->answers["10.0.0.2"] = {{"10.0.0.7", "CAM"}, {"10.0.0.20", "NEW"}};
    probe->answers["192.168.5.2"] = {{"10.0.0.20", "NEW"}};
    refresh.ScanNetworks();

    EXPECT_EQ(known->useFrameHeader, 0);
    EXPECT_EQ(refresh.devices().Count(), 3u) << "the second answer of NEW is no second record";
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32789 NEW (10.0.0.20)"}));
    // A known address is not read again, and the repeated hit causes no second read.
    EXPECT_EQ(reads, (std::vector<std::string>{"10.0.0.20.version.product.name"}));
}

TEST_F(ScanPassFixture, ScanningAgainAppendsOnlyNewCameras)
{
    probe->AddAdapter("eth0", "10.0.0.1");
    probe->answers["10.0.0.2"] = {{"10.0.0.7", "A"}};
    refresh.ScanNetworks();
    // The camera already listed is reported again beside the new one; it must keep its id 32788
    // and its single entry.
    probe->answers["10.0.0.2"] = {{"10.0.0.7", "A"}, {"10.0.0.8", "B"}};
    refresh.ScanNetworks();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"32788 A (10.0.0.7)", "32789 B (10.0.0.8)"}));
}

TEST_F(ScanPassFixture, NoProbeNoPass)
{
    // SetScanServices is not called on this one, so ScanNetworks() has to return without a probe.
    DeviceRefresh bare{menu, frame};
    bare.ScanNetworks();
    EXPECT_EQ(bare.devices().Count(), 0u);
}

// The real prober against a responder on loopback (another port than 137, which needs root).
class LoopbackResponder {
public:
    LoopbackResponder()
    {
        socket_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The port stays 0, so the kernel picks a free one; getsockname then tells which, and
        // tests can run side by side.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        // Limits the wait for a query to three seconds. Without it a prober that sends nothing
        // would leave the thread, and so join(), hanging.
        timeval wait{3, 0};
        setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~LoopbackResponder() { close(socket_); }

    // Receives one query and sends each answer back to its sender.
    std::vector<std::uint8_t> AnswerOnce(const std::vector<std::vector<std::uint8_t>>& answers)
    {
        std::vector<std::uint8_t> query(512);
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t got = recvfrom(socket_, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&sender), &length);
        // A timeout gives -1 and thus an empty query, which fails the comparison in the test.
        query.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        for (const auto& answer : answers)
            sendto(socket_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&sender), length);
        return query;
    }

    std::uint16_t port = 0;

private:
    int socket_ = -1;
};

// Builds a minimal answer: a 12-byte header with the flags high byte first, zeros up to offset 56,
// the number of names there, then the unpadded name and its trailing bytes.
std::vector<std::uint8_t> CameraAnswer(const std::string& name, std::uint16_t flags = 0x8410)
{
    std::vector<std::uint8_t> bytes = {0xAA, 0x55, static_cast<std::uint8_t>(flags >> 8),
                                       static_cast<std::uint8_t>(flags & 0xFF), 0, 0, 0, 1, 0, 0, 0, 0};
    bytes.resize(56, 0);
    bytes.push_back(1);
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), {0, 0x04, 0x00});
    return bytes;
}

TEST(NodeStatusProber, SendsTheQueryAndKeepsEveryValidAnswer)
{
    LoopbackResponder responder;
    std::vector<std::uint8_t> query;
    std::thread camera([&] {
        query = responder.AnswerOnce({CameraAnswer("CAM1"), CameraAnswer("BAD", 0x8400), CameraAnswer("CAM1")});
    });
    CAdapter adapter;  // a camera adapter at 127.0.0.0: one datagram to 127.0.0.1
    adapter.peerAddress = "127.0.0.1";
    adapter.peerAddressValue = htonl(INADDR_LOOPBACK);
    adapter.isCameraAdapter = true;
    ScanHitList hits;
    const auto started = std::chrono::steady_clock::now();
    NodeStatusProber(responder.port).ProbeAdapter(adapter, "INFRARED", hits);
    // Taken before join(), so the responder's own time at the end is not counted.
    const auto took = std::chrono::steady_clock::now() - started;
    // The thread writes query, so it may be read only after the join.
    camera.join();

    const NodeStatusQuery expected = BuildNodeStatusQuery("INFRARED");
    EXPECT_EQ(query, std::vector<std::uint8_t>(expected.begin(), expected.end()));
    // The prober does not merge repeated answers; the scan pass does that by address.
    ASSERT_EQ(hits.size(), 2u) << "two answers from one camera are two hits; the wrong flags none";
    EXPECT_EQ(hits[0]->address, "127.0.0.1");
    EXPECT_EQ(hits[0]->name, "CAM1");
    // Listening ends at the latest when the whole second of sending plus two has begun.
    EXPECT_LE(took, std::chrono::milliseconds(2500));
}

}  // namespace
