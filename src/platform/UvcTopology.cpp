/*
 * Finds the units and terminals of a USB camera, starting from its video node. The two open
 * functions obtain a udev device, one by name and the other by device number, and hand it to
 * FunctionOf. That climbs to the USB interface and device above it and has ParseUvcNodes walk the
 * raw descriptors. A topology is created only when at least one node was found, and its accessors
 * answer from that stored list without touching the device again.
 */
#include "UvcTopology.h"

#include "UdevDevice.h"

#include <libudev.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr std::uint8_t kInterfaceDescriptor = 0x04;
constexpr std::uint8_t kClassSpecificInterface = 0x24;
constexpr std::uint8_t kVideoClass = 0x0E;
constexpr std::uint8_t kVideoControlSubclass = 0x01;
constexpr std::uint8_t kVideoControlHeader = 0x01;
constexpr std::uint8_t kLastUnitSubtype = 0x07;  // encoding unit

std::string VideoNodeOf(const std::string& devicePath)
{
    // Takes what follows the last '#', then what follows the last '/': "a#b#video0" and
    // "/dev/video0" both give "video0".
    const std::size_t hash = devicePath.rfind('#');
    std::string node = hash == std::string::npos ? devicePath : devicePath.substr(hash + 1);
    const std::size_t slash = node.rfind('/');  // a plain /dev/videoN path works too
    return slash == std::string::npos ? node : node.substr(slash + 1);
}

bool IsControlInterface(std::span<const std::uint8_t> descriptor, std::optional<std::uint8_t> wanted)
{
    // Bytes 5 and 6 are the interface's class and subclass, byte 3 its alternate setting and byte
    // 2 its number. The caller has made sure that at least 7 bytes are there.
    const bool video = descriptor[5] == kVideoClass && descriptor[6] == kVideoControlSubclass;
    // Alternate settings repeat an interface: only setting 0 lists the units.
    return video && descriptor[3] == 0 && (!wanted || descriptor[2] == *wanted);
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The USB video function of a video4linux device: its control interface's number picks the
// units out of the device's descriptors (a device may carry several video functions).
std::unique_ptr<UvcTopology> FunctionOf(udev_device* video, VideoNodeProblem& problem)
{
    // Set ahead of the checks so that each early return below reports it; it is cleared only once
    // nodes were found.
    problem = VideoNodeProblem::NotUsbVideo;
    // Both parents belong to video and are not released here; they are valid as long as it is.
    udev_device* interface = udev_device_get_parent_with_subsystem_devtype(video, "usb", "usb_interface");
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(video, "usb", "usb_device");
    if (interface == nullptr || usb == nullptr)
        return nullptr;
    UvcFunction function;
    const char* node = udev_device_get_devnode(video);
    function.deviceNode = node != nullptr ? node : "/dev/" + UdevText(udev_device_get_sysname(video));
    function.usbVendor = UdevAttribute(usb, "idVendor");
    function.usbProduct = UdevAttribute(usb, "idProduct");
    std::optional<std::uint8_t> number;
    const std::string numberText = UdevAttribute(interface, "bInterfaceNumber");
    // sysfs writes the number in hex, so "0a" is interface 10. Without the attribute, number stays
    // empty and the first video control interface is taken.
    if (!numberText.empty())
        number = static_cast<std::uint8_t>(std::strtoul(numberText.c_str(), nullptr, 16));
    // Binary: read from the file, not through udev's text attributes.
    function.nodes = ParseUvcNodes(ReadFile(UdevText(udev_device_get_syspath(usb)) + "/descriptors"), number);
    if (function.nodes.empty())
        return nullptr;
    problem = VideoNodeProblem::None;
    return std::make_unique<UvcTopology>(std::move(function));
}

}  // namespace

bool UvcTopology::GetNumNodes(std::uint32_t& count)
{
    count = static_cast<std::uint32_t>(function_.nodes.size());
    return true;
}

bool UvcTopology::GetNodeType(std::uint32_t index, std::uint32_t& nodeType)
{
    // Valid indexes run from 0 to the count less one; beyond them the output is left untouched.
    if (index >= function_.nodes.size())
        return false;
    nodeType = function_.nodes[index].subtype;
    return true;
}

bool UvcTopology::GetNodeId(std::uint32_t index, std::uint8_t& unitId)
{
    if (index >= function_.nodes.size())
        return false;
    unitId = function_.nodes[index].id;
    return true;
}

std::vector<UvcNode> ParseUvcNodes(std::span<const std::uint8_t> descriptors, std::optional<std::uint8_t> controlInterface)
{
    std::vector<UvcNode> nodes;
    bool inVideoControl = false;
    std::size_t offset = 0;
    // A descriptor begins with its length and its type, so at least two bytes must remain.
    while (offset + 2 <= descriptors.size()) {
        const std::uint8_t length = descriptors[offset];
        if (length < 2 || offset + length > descriptors.size())
            break;  // a zero or overlong length would loop or read past the end
        const auto descriptor = descriptors.subspan(offset, length);
        const std::uint8_t type = descriptor[1];
        // The 7 bytes are what IsControlInterface reads; a shorter interface descriptor is stepped
        // over.
        if (type == kInterfaceDescriptor && length >= 7) {
            // Interfaces before the wanted one leave the flag false, so the walk passes over them
            // and their class-specific descriptors.
            if (inVideoControl)
                break;  // the control interface ends where the next interface begins
            inVideoControl = IsControlInterface(descriptor, controlInterface);
        } else if (inVideoControl && type == kClassSpecificInterface && length >= 4) {
            // Byte 2 is the subtype and byte 3 the unit's identifier: a descriptor starting 09 24
            // 03 05 adds subtype 3 with id 5.
            const std::uint8_t subtype = descriptor[2];
            // The header describes the whole interface and has no identifier in byte 3, so it is
            // not a node.
            if (subtype != kVideoControlHeader && subtype <= kLastUnitSubtype)
                nodes.push_back({subtype, descriptor[3]});
        }
        offset += length;
    }
    return nodes;
}

std::unique_ptr<UvcTopology> OpenUvcTopology(const std::string& devicePath)
{
    const std::string name = VideoNodeOf(devicePath);
    // The name becomes part of a sysfs path, so one containing ".." is refused.
    if (name.empty() || name.find("..") != std::string::npos)
        return nullptr;
    UdevPtr<udev> context(udev_new());
    if (!context)
        return nullptr;
    UdevPtr<udev_device> video(udev_device_new_from_subsystem_sysname(context.get(), "video4linux", name.c_str()));
    if (!video)
        return nullptr;
    // FunctionOf needs somewhere to put its reason, but this function reports every failure as
    // null alone.
    VideoNodeProblem problem = VideoNodeProblem::None;
    return FunctionOf(video.get(), problem);
}

std::unique_ptr<UvcTopology> OpenUvcTopologyOfNode(const std::string& nodePath, VideoNodeProblem& problem)
{
    struct stat status {};  // of the node itself: symbolic links are followed
    if (::stat(nodePath.c_str(), &status) != 0) {
        problem = VideoNodeProblem::Missing;
        return nullptr;
    }
    if (!S_ISCHR(status.st_mode)) {
        problem = VideoNodeProblem::NotADeviceNode;
        return nullptr;
    }
    // Covers the next failures: no udev context, no udev device for the number, or another
    // subsystem. FunctionOf replaces it with its own result.
    problem = VideoNodeProblem::NotAVideoDevice;
    UdevPtr<udev> context(udev_new());
    if (!context)
        return nullptr;
    // The lookup goes by device number, so the node may have any name or be reached through a
    // link.
    UdevPtr<udev_device> device(udev_device_new_from_devnum(context.get(), 'c', status.st_rdev));
    if (!device || UdevText(udev_device_get_subsystem(device.get())) != "video4linux")
        return nullptr;
    return FunctionOf(device.get(), problem);
}
