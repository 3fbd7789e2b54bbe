/*
 * Finds IEEE-1394 cameras through udev and describes them as capture devices. FirewireNodeFactsOf
 * gathers a node's attributes and units into plain facts, and FirewireCaptureDeviceFromFacts
 * decides from those alone whether it is a camera and builds its name and path.
 * ReadFirewireCameras runs this over the nodes of the firewire subsystem, while
 * FirewireCameraOfNode does it for one given device node and tells why it failed. The node name
 * closes the device path, which lets FirewireNodeOfDevicePath lead back from a stored path to the
 * node.
 */
#include "FirewireCaptureDevices.h"

#include "UdevDevice.h"

#include <libudev.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

// The 1394 Trade Association's specifier: IIDC cameras and AV/C devices.
constexpr std::uint32_t kSpecifier1394Ta = 0x00a02d;
constexpr std::uint32_t kAvcVersion = 0x010001;

// Base 16 accepts the text with or without a leading "0x". A missing attribute and one that is not
// a number both give 0.
std::uint64_t HexAttribute(udev_device* device, const char* name)
{
    const std::string text = UdevAttribute(device, name);
    return text.empty() ? 0 : std::strtoull(text.c_str(), nullptr, 16);
}

// '#' and '&' separate the parts of a device path, so a name containing them would shift the
// parts. "A&B #2" becomes "A_B__2".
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

// The dot right after the node name keeps "fw10" and "fw10.0" from counting as units of "fw1";
// "fw1.0" counts, and "fw1." is too short.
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

// The first unit that fits decides, so on a node with both an AV/C and an IIDC unit the order of
// the list matters.
std::optional<CaptureBus> FirewireCaptureBus(const std::vector<FirewireUnitFacts>& units)
{
    for (const FirewireUnitFacts& unit : units) {
        if (unit.specifierId != kSpecifier1394Ta)
            continue;
        if (unit.version == kAvcVersion)
            return CaptureBus::Dv1394;
        // The low byte holds the minor version and is shifted out: 0x000102 gives 0x0001. The AV/C
        // version 0x010001 would give 0x0100, so the two tests cannot overlap.
        if ((unit.version >> 8) == 0x0001)  // IIDC 1.04 to 1.3x
            return CaptureBus::Iidc1394;
    }
    return std::nullopt;
}

std::string FirewireCaptureDevicePath(std::string_view vendor, std::string_view model, std::uint64_t guid,
                                      std::string_view sysName)
{
    // Sixteen digits and the terminator. Each step writes two digits and a null that the next step
    // overwrites, so the GUID 0x0011223344556677 becomes "7766554433221100".
    char lowByteFirst[17];
    for (int i = 0; i < 8; ++i)
        std::snprintf(lowByteFirst + 2 * i, 3, "%02X", static_cast<unsigned>((guid >> (8 * i)) & 0xff));
    return "1394#" + Safe(vendor) + "&" + Safe(model) + "#" + lowByteFirst + "#" + std::string(sysName);
}

std::string FirewireNodeOfDevicePath(std::string_view devicePath)
{
    if (!devicePath.starts_with("1394#"))
        return {};
    // The node name follows the last '#'. A path that ends in anything but a node name gives an
    // empty string.
    const std::string_view name = devicePath.substr(devicePath.rfind('#') + 1);
    return IsFirewireNodeName(name) ? "/dev/" + std::string(name) : std::string();
}

std::optional<VideoCaptureDevice> FirewireCaptureDeviceFromFacts(const FirewireNodeFacts& facts)
{
    if (facts.isLocal)
        return std::nullopt;
    const std::optional<CaptureBus> bus = FirewireCaptureBus(facts.units);
    if (!bus)
        return std::nullopt;
    // The node's own model name wins, then the first unit that has one, and last the hexadecimal
    // model identifier set below.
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
    // The fallback assumes the usual /dev name, for example "/dev/fw1" for the node "fw1".
    device.node = facts.devNode.empty() ? "/dev/" + facts.sysName : facts.devNode;
    device.bus = *bus;
    device.guid = facts.guid;
    return device;
}

FirewireNodeFacts FirewireNodeFactsOf(udev_device* node)
{
    FirewireNodeFacts facts;
    facts.sysPath = UdevText(udev_device_get_syspath(node));
    facts.sysName = UdevText(udev_device_get_sysname(node));
    facts.devNode = UdevText(udev_device_get_devnode(node));
    facts.isLocal = UdevAttribute(node, "is_local") == "1";
    facts.guid = HexAttribute(node, "guid");
    facts.vendorId = static_cast<std::uint32_t>(HexAttribute(node, "vendor"));
    facts.vendorName = UdevAttribute(node, "vendor_name");
    facts.modelId = static_cast<std::uint32_t>(HexAttribute(node, "model"));
    facts.modelName = UdevAttribute(node, "model_name");

    // Scans the whole firewire subsystem and picks this node's units by name. If the scan fails,
    // the facts go back without units, and such a node is not taken for a camera.
    udev* context = udev_device_get_udev(node);
    UdevPtr<udev_enumerate> children(udev_enumerate_new(context));
    if (!children || udev_enumerate_add_match_subsystem(children.get(), "firewire") < 0 ||
        udev_enumerate_scan_devices(children.get()) < 0)
        return facts;
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(children.get()))
    {
        // A unit can vanish between the scan and this call, so a failed open skips the entry
        // instead of ending the loop.
        UdevPtr<udev_device> unit(udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)));
        if (!unit || !IsUnitOf(UdevText(udev_device_get_sysname(unit.get())), facts.sysName))
            continue;
        facts.units.push_back({static_cast<std::uint32_t>(HexAttribute(unit.get(), "specifier_id")),
                               static_cast<std::uint32_t>(HexAttribute(unit.get(), "version")),
                               UdevAttribute(unit.get(), "model_name")});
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
        if (device && IsFirewireNodeName(UdevText(udev_device_get_sysname(device.get()))))
            nodes.push_back(FirewireNodeFactsOf(device.get()));
    }
    // Shorter names come first, which puts numbers in numeric order: "fw2" before "fw10", where
    // plain text order would reverse them.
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

// The checks run from the path inwards: it must exist, be a character device, belong to a FireWire
// node and have a camera unit. The problem reported names the first check that failed, and None
// goes with a returned camera.
std::optional<VideoCaptureDevice> FirewireCameraOfNode(const std::string& nodePath, FirewireNodeProblem& problem)
{
    struct stat status {};  // of the node itself: symbolic links are followed
    if (::stat(nodePath.c_str(), &status) != 0) {
        problem = FirewireNodeProblem::Missing;
        return std::nullopt;
    }
    if (!S_ISCHR(status.st_mode)) {
        problem = FirewireNodeProblem::NotADeviceNode;
        return std::nullopt;
    }
    // Set in advance for the two early returns below, so a failure to create the udev context is
    // reported as NotFirewire too.
    problem = FirewireNodeProblem::NotFirewire;
    UdevPtr<udev> context(udev_new());
    if (!context)
        return std::nullopt;
    // Looked up by device number and not by name, so a symbolic link or a differently named device
    // node still leads to the right device.
    UdevPtr<udev_device> device(udev_device_new_from_devnum(context.get(), 'c', status.st_rdev));
    if (!device || UdevText(udev_device_get_subsystem(device.get())) != "firewire" ||
        !IsFirewireNodeName(UdevText(udev_device_get_sysname(device.get()))))
        return std::nullopt;
    std::optional<VideoCaptureDevice> camera = FirewireCaptureDeviceFromFacts(FirewireNodeFactsOf(device.get()));
    problem = camera ? FirewireNodeProblem::None : FirewireNodeProblem::NotACamera;
    return camera;
}
