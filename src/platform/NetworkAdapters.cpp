/*
 * Builds the adapter table from two rtnetlink dumps followed by a udev pass. ReadNetworkAdapters
 * turns link messages into entries, attaches IPv4 addresses to them by interface index, and then
 * has DescribeAdapter look each entry up in sysfs by its kernel name. The links must come first,
 * because an address is kept only if its link already has an entry. AdapterInterfaceName works
 * from a filled entry, so it names the bus and USB identifiers only after DescribeAdapter has run.
 */
#include "NetworkAdapters.h"

#include "Rtnetlink.h"
#include "UdevDevice.h"

#include <libudev.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>

namespace {

std::string Upper(std::string text)
{
    // The lambda takes unsigned char because std::toupper is undefined for the negative values a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Only what can stand in a field of the interface name: hex digits.
std::string HexField(const std::string& text)
{
    // The separators '#' and '&' of the interface name are dropped along with everything else that
    // is not a hex digit: "12ab" gives "12AB".
    std::string field;
    for (char c : text)
        if (std::isxdigit(static_cast<unsigned char>(c)))
            field += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return field;
}

}  // namespace

void DescribeAdapter(udev* context, NetworkAdapterInfo& adapter, const std::string& kind)
{
    // The link's kind stands in for the driver until a parent device with a bound driver replaces
    // it. With a null context the lookups are skipped and the description is still written.
    std::string model, driver = kind;
    if (context != nullptr) {
        UdevPtr<udev_device> device(udev_device_new_from_subsystem_sysname(context, "net", adapter.name.c_str()));
        if (device) {
            if (udev_device* parent = udev_device_get_parent(device.get()))  // owned by the child
                if (const char* bound = udev_device_get_driver(parent))
                    driver = bound;
            model = UdevText(udev_device_get_property_value(device.get(), "ID_MODEL_FROM_DATABASE"));
            // This searches all ancestors, not just the direct parent: the identifiers sit on the
            // usb_device, above the USB interface the driver is bound to.
            if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device.get(), "usb", "usb_device")) {
                adapter.bus = "USB";
                adapter.usbVendorId = HexField(UdevAttribute(usb, "idVendor"));
                adapter.usbProductId = HexField(UdevAttribute(usb, "idProduct"));
                // The product text the device itself reports wins over the name from the hardware
                // database; an empty one leaves that name in place.
                if (const std::string product = UdevAttribute(usb, "product"); !product.empty())
                    model = product;
            } else if (udev_device_get_parent_with_subsystem_devtype(device.get(), "firewire", nullptr) != nullptr) {
                adapter.bus = "1394";
            }
        }
    }
    adapter.description = AdapterDescription(model, adapter.bus, driver);
}

void DescribeAdapter(NetworkAdapterInfo& adapter, const std::string& kind)
{
    UdevPtr<udev> context(udev_new());
    DescribeAdapter(context.get(), adapter, kind);
}

bool HasMakerCompanyId(const std::array<std::uint8_t, 6>& hardwareAddress)
{
    return hardwareAddress[0] == 0x00 && hardwareAddress[1] == 0x5C && hardwareAddress[2] == 0x2E;
}

std::string AdapterNameForIndex(std::uint32_t index)
{
    return "{" + std::to_string(index) + "}";
}

std::string AdapterDescription(std::string_view model, std::string_view bus, std::string_view driver)
{
    // With neither model nor bus, a driver "veth" gives "Network adapter (veth)".
    std::string text = model.empty() ? std::string("Network adapter") : std::string(model);
    if (!bus.empty())
        text += " on " + std::string(bus);
    if (!driver.empty())
        text += " (" + std::string(driver) + ")";
    return text;
}

std::string AdapterInterfaceName(const NetworkAdapterInfo& adapter)
{
    std::string name = "net#";
    if (HasMakerCompanyId(adapter.hardwareAddress))
        name += "VEXO#";
    // Both identifiers are needed here; a USB adapter lacking one falls through and gets plain
    // "USB#". Index 7 with "12ab" and "0034" gives "net#USB#VID_12AB&PID_0034#{7}" when the
    // maker's identifier is absent.
    if (adapter.bus == "USB" && !adapter.usbVendorId.empty() && !adapter.usbProductId.empty())
        name += "USB#VID_" + Upper(adapter.usbVendorId) + "&PID_" + Upper(adapter.usbProductId) + "#";
    else if (!adapter.bus.empty())
        name += adapter.bus + "#";
    return name + (adapter.adapterName.empty() ? AdapterNameForIndex(adapter.index) : adapter.adapterName);
}

std::vector<NetworkAdapterInfo> ReadNetworkAdapters()
{
    std::vector<NetworkAdapterInfo> adapters;
    RtnetlinkSocket socket;
    // Holds positions in adapters rather than pointers, since push_back may move the entries.
    std::map<std::uint32_t, std::size_t> byIndex;
    std::map<std::uint32_t, std::string> kinds;
    for (const RtnetlinkMessage& message : socket.Dump(RTM_GETLINK, AF_UNSPEC)) {
        const std::optional<LinkFacts> link = DecodeLinkMessage(message);
        if (!link || link->removed || byIndex.count(link->index) != 0)
            continue;
        NetworkAdapterInfo adapter;
        adapter.name = link->name;
        adapter.index = link->index;
        adapter.adapterName = AdapterNameForIndex(link->index);
        adapter.up = (link->flags & IFF_UP) != 0;
        adapter.loopback = (link->flags & IFF_LOOPBACK) != 0;
        if (link->hasHardwareAddress)
            adapter.hardwareAddress = link->hardwareAddress;
        kinds[link->index] = link->kind;
        // Taken before the push_back, so the size is the position the new entry will get.
        byIndex[link->index] = adapters.size();
        adapters.push_back(std::move(adapter));
    }
    for (const RtnetlinkMessage& message : socket.Dump(RTM_GETADDR, AF_INET)) {
        const std::optional<AddressFacts> address = DecodeAddressMessage(message);
        if (!address || address->removed)
            continue;
        const auto found = byIndex.find(address->index);
        // A link that appeared between the two dumps has an address here but no entry.
        if (found == byIndex.end())
            continue;
        NetworkAdapterInfo& adapter = adapters[found->second];
        // Both lists grow together, so the same position in each describes one address.
        adapter.ipv4Addresses.push_back(address->address);
        adapter.ipv4PrefixLengths.push_back(address->prefixLength);
        // One leased address marks the adapter, and a later permanent one does not clear the mark.
        adapter.dhcp = adapter.dhcp || !address->permanent;
    }
    UdevPtr<udev> context(udev_new());
    for (NetworkAdapterInfo& adapter : adapters)
        DescribeAdapter(context.get(), adapter, kinds[adapter.index]);
    return adapters;
}
