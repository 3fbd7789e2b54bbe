#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The machine's network adapter table, in the shape the discovery code needs: one entry per link
// of the program's network namespace with its IPv4 addresses, hardware address, whether it takes
// its addresses from DHCP, a description and the names the adapter is known by.
//
// Names: the kernel's interface name ("eth0", "enx005c2e...") can change while the link lives
// (udev renames new USB adapters at once), and one name may be the start of another ("eth1",
// "eth10", "veth1"). So the adapter is named by its interface index between braces ("{7}"),
// which no other adapter's name contains, and the name of its device interface (what a plug or
// unplug event carries) is built from that and from what identifies the hardware:
//   net#[VEXO#][USB#VID_xxxx&PID_xxxx#|1394#]{index}
// "VEXO" when the hardware address carries the maker's company identifier 00-5C-2E.
//
// Threading: the functions keep no state; any thread may call them.

struct NetworkAdapterInfo {
    std::string name;  // the kernel's interface name
    std::vector<std::string> ipv4Addresses;  // dotted, in the order the kernel lists them
    std::vector<std::uint8_t> ipv4PrefixLengths;  // the netmask length of each address above, same order
    std::array<std::uint8_t, 6> hardwareAddress{};
    bool up = false;
    bool loopback = false;
    std::uint32_t index = 0;   // interface index
    std::string adapterName;   // "{index}"
    std::string description;   // model, bus ("USB", "1394") and driver, e.g. "Camera on USB (cdc_ether)"
    bool dhcp = false;         // an IPv4 address with a limited lifetime (leased)
    std::string bus;           // "USB", "1394" or empty
    std::string usbVendorId;   // four hex digits, USB adapters only
    std::string usbProductId;
};

// The maker's company identifier 00-5C-2E begins the hardware address.
bool HasMakerCompanyId(const std::array<std::uint8_t, 6>& hardwareAddress);

// "{index}".
std::string AdapterNameForIndex(std::uint32_t index);

// "<model> on <bus> (<driver>)", each part left out when unknown; "Network adapter" without model.
std::string AdapterDescription(std::string_view model, std::string_view bus, std::string_view driver);

// The device-interface name of an adapter, as described above.
std::string AdapterInterfaceName(const NetworkAdapterInfo& adapter);

// Fills bus, USB identifiers and description of the adapter named adapter.name from sysfs; a
// virtual link (veth, bridge) has no device, and its driver is the link's kind.
struct udev;
void DescribeAdapter(NetworkAdapterInfo& adapter, const std::string& kind);
void DescribeAdapter(udev* context, NetworkAdapterInfo& adapter, const std::string& kind);

// The adapters of the program's network namespace in interface order (rtnetlink), described
// through libudev from sysfs. Empty when the table cannot be read.
std::vector<NetworkAdapterInfo> ReadNetworkAdapters();

// The adapter table as its users see it; tests give fake tables.
class INetworkAdapterTable {
public:
    virtual ~INetworkAdapterTable() = default;
    virtual std::vector<NetworkAdapterInfo> Read() = 0;
};

class SystemAdapterTable : public INetworkAdapterTable {
public:
    std::vector<NetworkAdapterInfo> Read() override { return ReadNetworkAdapters(); }
};
