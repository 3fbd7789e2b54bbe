#include "FirewireCaptureDevices.h"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
template <typename T>
using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// The 1394 Trade Association's specifier: IIDC cameras and AV/C devices.
constexpr std::uint32_t kSpecifier1394Ta = 0x00a02d;
constexpr std::uint32_t kAvcVersion = 0x010001;

std::string Text(const char* value)
{
    return value != nullptr ? std::string(value) : std::string();
}

std::string Attribute(udev_device* device, const char* name)
{
    std::string value = Text(udev_device_get_sysattr_value(device, name));
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
        value.pop_back();
    return value;
}

std::uint64_t HexAttribute(udev_device* device, const char* name)
{
    const std::string text = Attribute(device, name);
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 16);
}

std::string Safe(std::string_view text)
{
    std::string safe(text);
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '#' || c == '&' || std::isspace(u) || std::iscntrl(u))
            c = '_';
    }
    return safe;
}

std::string Hex6(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06" PRIX32, value);
    return text;
}

bool IsUnitOf(std::string_view unitName, std::string_view nodeName)
{
    return unitName.size() > nodeName.size() + 1 && unitName.substr(0, nodeName.size()) == nodeName &&
           unitName[nodeName.size()] == '.';
}

}  // namespace

bool IsFirewireNodeName(std::string_view sysName)
{
    return sysName.size() > 2 && sysName.substr(0, 2) == "fw" &&
           std::all_of(sysName.begin() + 2, sysName.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<CaptureBus> FirewireCaptureBus(const std::vector<FirewireUnitFacts>& units)
{
    for (const FirewireUnitFacts& unit : units) {
        if (unit.specifierId != kSpecifier1394Ta)
            continue;
        if (unit.version == kAvcVersion)
            return CaptureBus::Dv1394;
        if ((unit.version >> 8) == 0x0001)  // IIDC 1.04 to 1.3x
            return CaptureBus::Iidc1394;
    }
    return std::nullopt;
}

std::string FirewireCaptureDevicePath(std::string_view vendor, std::string_view model, std::uint64_t guid,
                                      std::string_view sysName)
{
    char lowByteFirst[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(lowByteFirst + 2 * i, 3, "%02X", static_cast<unsigned>((guid >> (8 * i)) & 0xff));
    return "1394#" + Safe(vendor) + "&" + Safe(model) + "#" + lowByteFirst + "#" + std::string(sysName);
}

std::optional<VideoCaptureDevice> FirewireCaptureDeviceFromFacts(const FirewireNodeFacts& facts)
{
    if (facts.isLocal)
        return std::nullopt;
    const std::optional<CaptureBus> bus = FirewireCaptureBus(facts.units);
    if (!bus)
        return std::nullopt;
    std::string model = facts.modelName;
    for (const FirewireUnitFacts& unit : facts.units)
        if (model.empty())
            model = unit.modelName;
    const std::string vendor = facts.vendorName.empty() ? Hex6(facts.vendorId) : facts.vendorName;
    if (model.empty())
        model = Hex6(facts.modelId);
    VideoCaptureDevice device;
    device.friendlyName = vendor + " " + model;
    device.devicePath = FirewireCaptureDevicePath(vendor, model, facts.guid, facts.sysName);
    device.node = facts.devNode.empty() ? "/dev/" + facts.sysName : facts.devNode;
    device.bus = *bus;
    device.guid = facts.guid;
    return device;
}

FirewireNodeFacts FirewireNodeFactsOf(udev_device* node)
{
    FirewireNodeFacts facts;
    facts.sysPath = Text(udev_device_get_syspath(node));
    facts.sysName = Text(udev_device_get_sysname(node));
    facts.devNode = Text(udev_device_get_devnode(node));
    facts.isLocal = Attribute(node, "is_local") == "1";
    facts.guid = HexAttribute(node, "guid");
    facts.vendorId = static_cast<std::uint32_t>(HexAttribute(node, "vendor"));
    facts.vendorName = Attribute(node, "vendor_name");
    facts.modelId = static_cast<std::uint32_t>(HexAttribute(node, "model"));
    facts.modelName = Attribute(node, "model_name");

    udev* context = udev_device_get_udev(node);
    UdevPtr<udev_enumerate> children(udev_enumerate_new(context));
    if (!children || udev_enumerate_add_match_subsystem(children.get(), "firewire") < 0 ||
        udev_enumerate_scan_devices(children.get()) < 0)
        return facts;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(children.get()))
    {
        UdevPtr<udev_device> unit(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
        if (!unit || !IsUnitOf(Text(udev_device_get_sysname(unit.get())), facts.sysName))
            continue;
        facts.units.push_back({static_cast<std::uint32_t>(HexAttribute(unit.get(), "specifier_id")),
                               static_cast<std::uint32_t>(HexAttribute(unit.get(), "version")),
                               Attribute(unit.get(), "model_name")});
    }
    return facts;
}

std::vector<FirewireCamera> ReadFirewireCameras()
{
    std::vector<FirewireNodeFacts> nodes;
    UdevPtr<udev> context(udev_new());
    if (!context)
        return {};
    UdevPtr<udev_enumerate> enumerate(udev_enumerate_new(context.get()));
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "firewire") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0)
        return {};
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get()))
    {
        UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        if (device && IsFirewireNodeName(Text(udev_device_get_sysname(device.get()))))
            nodes.push_back(FirewireNodeFactsOf(device.get()));
    }
    std::sort(nodes.begin(), nodes.end(), [](const auto& a, const auto& b) {
        return a.sysName.size() != b.sysName.size() ? a.sysName.size() < b.sysName.size() : a.sysName < b.sysName;
    });
    std::vector<FirewireCamera> cameras;
    for (const FirewireNodeFacts& facts : nodes)
        if (std::optional<VideoCaptureDevice> camera = FirewireCaptureDeviceFromFacts(facts))
            cameras.push_back({facts.sysPath, std::move(*camera)});
    return cameras;
}

std::vector<VideoCaptureDevice> ListFirewireCaptureDevices()
{
    std::vector<VideoCaptureDevice> devices;
    for (FirewireCamera& camera : ReadFirewireCameras())
        devices.push_back(std::move(camera.device));
    return devices;
}
