/*
 * Finds the terminals and units of a USB camera without opening the device. The capture path is
 * cut down to a video node name, which leads through sysfs to the raw descriptors; ParseUvcNodes
 * walks these, and the nodes found are served through ITopology. An unreadable file and an empty
 * node list both give null, so a topology returned from here has at least one node.
 */
#include "UvcTopology.h"

#include "CVMR_Capture.h"

#include <fstream>
#include <iterator>

namespace {

constexpr std::uint8_t kInterfaceDescriptor = 0x04;
constexpr std::uint8_t kClassSpecificInterface = 0x24;
constexpr std::uint8_t kVideoClass = 0x0E;
constexpr std::uint8_t kVideoControlSubclass = 0x01;
constexpr std::uint8_t kVideoControlHeader = 0x01;
constexpr std::uint8_t kLastUnitSubtype = 0x07;  // encoding unit

class UvcTopology : public ITopology {
public:
    explicit UvcTopology(std::vector<UvcNode> nodes) : nodes_(std::move(nodes)) {}

    bool GetNumNodes(std::uint32_t& count) override
    {
        count = static_cast<std::uint32_t>(nodes_.size());
        return true;
    }
    bool GetNodeType(std::uint32_t index, std::uint32_t& nodeType) override
    {
        if (index >= nodes_.size())
            return false;
        nodeType = nodes_[index].subtype;
        return true;
    }

private:
    std::vector<UvcNode> nodes_;
};

// "usb#vid_1&pid_2#3#video0" and "/dev/video0" both give "video0". A path that ends in a hash sign
// or a slash gives an empty name, which the caller rejects.
std::string VideoNodeOf(const std::string& devicePath)
{
    const std::size_t hash = devicePath.rfind('#');
    std::string node = hash == std::string::npos ? devicePath : devicePath.substr(hash + 1);
    const std::size_t slash = node.rfind('/');  // a plain /dev/videoN path works too
    return slash == std::string::npos ? node : node.substr(slash + 1);
}

}  // namespace

std::vector<UvcNode> ParseUvcNodes(std::span<const std::uint8_t> descriptors)
{
    std::vector<UvcNode> nodes;
    bool inVideoControl = false;
    std::size_t offset = 0;
    // Two bytes are needed to read a descriptor's length and type; a single byte left over ends
    // the walk.
    while (offset + 2 <= descriptors.size()) {
        const std::uint8_t length = descriptors[offset];
        if (length < 2 || offset + length > descriptors.size())
            break;  // a zero or overlong length would loop or read past the end
        const auto descriptor = descriptors.subspan(offset, length);
        const std::uint8_t type = descriptor[1];
        // Class and subclass are bytes 5 and 6, hence the minimum length of 7. An interface
        // starting 09 04 00 00 01 0E 01 sets the flag; a following 12 24 02 01 ... is then stored
        // as subtype 2, id 1.
        if (type == kInterfaceDescriptor && length >= 7) {
            if (inVideoControl)
                break;  // the first video-control interface is the one
            inVideoControl = descriptor[5] == kVideoClass && descriptor[6] == kVideoControlSubclass;
        } else if (inVideoControl && type == kClassSpecificInterface && length >= 4) {
            const std::uint8_t subtype = descriptor[2];
            // The header is skipped because its byte 3 belongs to a version number, not an id.
            if (subtype != kVideoControlHeader && subtype <= kLastUnitSubtype)
                nodes.push_back({subtype, descriptor[3]});
        }
        offset += length;
    }
    return nodes;
}

std::unique_ptr<ITopology> OpenUvcTopology(const std::string& devicePath, const std::string& sysfsRoot)
{
    const std::string node = VideoNodeOf(devicePath);
    // The name becomes part of a path, and ".." would lead out of the video4linux directory.
    if (node.empty() || node.find("..") != std::string::npos)
        return nullptr;
    // .../video4linux/videoN/device is the USB interface; its parent, the device, holds every
    // configuration descriptor in one file.
    std::ifstream file(sysfsRoot + "/class/video4linux/" + node + "/device/../descriptors", std::ios::binary);
    if (!file)
        return nullptr;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<UvcNode> nodes = ParseUvcNodes(bytes);
    if (nodes.empty())
        return nullptr;
    return std::make_unique<UvcTopology>(std::move(nodes));
}
