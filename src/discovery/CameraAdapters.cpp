/*
 * Finds, lists and removes the cameras that sit behind network adapters of their own.
 * EnumerateCameraAdapters walks the adapter table, while AddPluggedCameraAdapter and
 * RemoveUnpluggedCameraAdapter handle a single interface. Both ways of listing derive the camera's
 * address from the adapter's, ask for a product text or host name, and append a menu entry. The
 * device list is changed under deviceLock, which is not held during the product and host name
 * reads.
 */
#include "CameraAdapters.h"

#include "DeviceList.h"
#include "IDevicesMenu.h"
#include "NetBiosNodeStatus.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace {

constexpr std::string_view kLocalSuffix = " (Local)";

std::string Upper(std::string_view text)
{
    std::string upper(text);
    // The unsigned char parameter matters: toupper is undefined for the negative values a plain
    // char can hold.
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return upper;
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// Last octet of a dotted address, or none when the text is no address.
std::optional<unsigned> LastOctet(const std::string& address)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, address.c_str(), &parsed) != 1)
        return std::nullopt;
    return ntohl(parsed.s_addr) & 0xFFu;
}

// Appends the menu entry of a listed record, unless a removal took the record away meanwhile
// (its entry would then never go).
void AppendIfListed(DeviceList& devices, IDevicesMenu& menu, const CDevice* device, std::uint32_t id,
                    const std::string& label)
{
    // Test and append share one hold of the lock, so no removal can slip in between. Comparing the
    // pointer as well as the id makes sure the entry belongs to this very record.
    std::lock_guard lock(devices.deviceLock());
    if (devices.FindByMenuId(id) == device)
        menu.AppendEntry(id, label);
}

}  // namespace

std::string CameraAddressFor(const std::string& adapterAddress)
{
    in_addr parsed{};
    if (inet_pton(AF_INET, adapterAddress.c_str(), &parsed) != 1)
        return {};
    const std::optional<PeerAddress> peer = PeerAddressOf(adapterAddress);
    return peer ? peer->text : std::string();
}

bool IsCameraAdapterInterface(std::string_view interfaceName)
{
    // The markers are in capitals, so folding the name first makes the match independent of case.
    const std::string upper = Upper(interfaceName);
    return Contains(upper, "VEXO") || Contains(upper, "VID_7A3E&PID_1002") || Contains(upper, "VID_045E&PID_0301");
}

// Matches the name only as a whole field between # signs or the ends of the text. In "eth10#eth1"
// the name "eth1" fails at position 0, where a 0 follows, and matches at position 6.
bool NameOccursInInterfaceName(std::string_view name, std::string_view interfaceName)
{
    if (name.empty())
        return false;
    for (std::size_t at = interfaceName.find(name); at != std::string_view::npos;
         at = interfaceName.find(name, at + 1)) {
        const std::size_t end = at + name.size();
        const bool startsField = at == 0 || interfaceName[at - 1] == '#';
        const bool endsField = end == interfaceName.size() || interfaceName[end] == '#';
        if (startsField && endsField)
            return true;
    }
    return false;
}

// Takes the first adapter whose name occurs in the interface name; empty names are skipped because
// they would occur in every text. Only that adapter is considered, even if it yields no address.
std::string FindAdapterAddress(const std::vector<NetworkAdapterInfo>& table, std::string_view interfaceName)
{
    const auto adapter = std::find_if(table.begin(), table.end(), [interfaceName](const NetworkAdapterInfo& entry) {
        return !entry.adapterName.empty() && Contains(interfaceName, entry.adapterName);
    });
    if (adapter == table.end() || adapter->ipv4Addresses.empty())
        return {};
    if (!adapter->dhcp)
        return adapter->ipv4Addresses.front();
    const bool serialBus = Contains(adapter->description, "USB") || Contains(adapter->description, "1394");
    for (const std::string& address : adapter->ipv4Addresses) {
        const std::optional<unsigned> last = LastOctet(address);
        if (last && (serialBus ? *last != 0 : *last == 1))
            return address;
    }
    return {};
}

void EnumerateCameraAdapters(DeviceList& devices, IDevicesMenu& menu, const std::vector<NetworkAdapterInfo>& table,
                             const ProductTextReader& readProduct, const ReverseLookup& lookUpHostName)
{
    for (const NetworkAdapterInfo& adapter : table) {
        if (!HasMakerCompanyId(adapter.hardwareAddress) || adapter.ipv4Addresses.empty())
            continue;
        const std::string address = CameraAddressFor(adapter.ipv4Addresses.front());
        if (address.empty())
            continue;
        auto record = std::make_unique<CDevice>();
        record->name = adapter.adapterName.empty() ? AdapterNameForIndex(adapter.index) : adapter.adapterName;
        record->description = adapter.description;
        record->address = address;
        record->isLocal = false;
        record->useFrameHeader = 1;
        record->menuId = devices.AllocateMenuId();
        // Kept apart from the record, whose ownership moves to the list, for the later check that
        // the same entry is still there.
        const std::uint32_t id = record->menuId;
        // Listed before the product reads, which may take seconds; held (in the same hold of the
        // lock) so that a removal meanwhile cannot free it under this thread.
        std::shared_ptr<CDevice> device;
        {
            std::lock_guard lock(devices.deviceLock());
            device = devices.Hold(devices.Add(std::move(record)));
        }
        if (Contains(adapter.description, "USB"))
            device->useFrameHeader = 0;

        std::string label = address;
        std::string serial;
        // The label falls back from product text to host name to plain address. The host name is
        // asked for only after a product read has failed.
        if (readProduct) {
            if (const std::optional<std::string> product = ApplyProductText(*device, readProduct, &serial)) {
                label = *product;
                std::lock_guard lock(devices.deviceLock());
                device->serialNumber = serial;
            } else if (lookUpHostName) {
                if (const std::optional<std::string> hostLabel = ApplyHostName(*device, lookUpHostName))
                    label = *hostLabel;
            }
        }
        label += kLocalSuffix;
        // The serial is still empty when no product text was read, so the name then rests on the
        // hardware address.
        device->hostName = GeneratedHostName(serial, adapter.hardwareAddress);
        AppendIfListed(devices, menu, device.get(), id, label);
    }
}

// Unlike the enumeration, this asks the camera before listing it: the record is still private to
// this thread, so the slow reads need neither the lock nor a hold.
std::uint32_t AddPluggedCameraAdapter(DeviceList& devices, IDevicesMenu& menu, const std::string& interfaceName,
                                      const std::string& cameraAddress, const ProductTextReader& readProduct,
                                      const ReverseLookup& lookUpHostName)
{
    auto record = std::make_unique<CDevice>();
    record->name = interfaceName;
    record->address = cameraAddress;
    record->isLocal = false;
    record->useFrameHeader = 1;
    std::string label = cameraAddress;
    const bool answered = readProduct && ApplyProductText(*record, readProduct).has_value();
    if (!answered && lookUpHostName)
        if (const std::optional<std::string> hostLabel = ApplyHostName(*record, lookUpHostName))
            label = *hostLabel;
    record->menuId = devices.AllocateMenuId();
    const std::uint32_t id = record->menuId;
    // Held across both steps, so that an unplug cannot remove the record before its menu entry
    // exists.
    std::lock_guard lock(devices.deviceLock());
    devices.Add(std::move(record));
    menu.AppendEntry(id, label);
    return id;
}

bool RemoveUnpluggedCameraAdapter(DeviceList& devices, const std::string& interfaceName)
{
    std::lock_guard lock(devices.deviceLock());
    // Fits both kinds of record: a plugged one carries the full interface name, which matches
    // itself, and an enumerated one an adapter name that may be one of its fields. Search and
    // removal share the lock, so the pointer stays valid between them.
    CDevice* found = devices.Find(
        [&interfaceName](const CDevice& device) { return NameOccursInInterfaceName(device.name, interfaceName); });
    return found != nullptr && devices.Remove(found, /*stopPlaybackIfCurrent=*/true);
}
