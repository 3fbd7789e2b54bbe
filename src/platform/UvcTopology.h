#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One terminal or unit of a USB video function, as its video-control interface lists it.
struct UvcNode {
    std::uint8_t subtype = 0;  // the class-specific descriptor subtype: 2 input terminal,
                               // 3 output terminal, 4 selector, 5 processing, 6 extension unit...
    std::uint8_t id = 0;       // bTerminalID / bUnitID: what a control query addresses
};

// The nodes of a capture device's topology (the units of a USB video function, in order).
//
// Threading: an object is used by one thread at a time.
class ITopology {
public:
    virtual ~ITopology() = default;
    virtual bool GetNumNodes(std::uint32_t& count) = 0;
    virtual bool GetNodeType(std::uint32_t index, std::uint32_t& nodeType) = 0;
    // The unit id a control query addresses the node by.
    virtual bool GetNodeId(std::uint32_t index, std::uint8_t& unitId) = 0;
    // The V4L2 node the units are reached through ("/dev/video0").
    virtual std::string DeviceNode() const = 0;
};
// Node type of a device-specific unit (the USB video class extension unit).
constexpr std::uint32_t kNodeTypeDevSpecific = 0x06;

// The terminals and units of a video-control interface in a device's raw USB descriptors, in
// descriptor order: the interface numbered controlInterface, else the first one. Malformed
// descriptors end the walk: what was read so far stands.
std::vector<UvcNode> ParseUvcNodes(std::span<const std::uint8_t> descriptors,
                                   std::optional<std::uint8_t> controlInterface = std::nullopt);

// What udev and the descriptors tell about the USB video function behind one V4L2 node.
struct UvcFunction {
    std::string deviceNode;   // "/dev/video0"
    std::string usbVendor;    // idVendor, four hex digits as sysfs writes them
    std::string usbProduct;   // idProduct
    std::vector<UvcNode> nodes;
};

// A topology read once; the object answers from what was read.
//
// Threading: read-only after construction; any thread may ask it.
class UvcTopology : public ITopology {
public:
    explicit UvcTopology(UvcFunction function) : function_(std::move(function)) {}
    bool GetNumNodes(std::uint32_t& count) override;
    bool GetNodeType(std::uint32_t index, std::uint32_t& nodeType) override;
    bool GetNodeId(std::uint32_t index, std::uint8_t& unitId) override;
    std::string DeviceNode() const override { return function_.deviceNode; }
    const UvcFunction& Function() const { return function_; }

private:
    UvcFunction function_;
};

// The topology of the USB video device behind a capture device path (its last "#" part names
// the video node, e.g. "video0"), read through libudev and the device's descriptors in sysfs.
// None when the device is not a USB video function or its descriptors cannot be read.
//
// Threading: the functions keep no state; any thread may call them.
std::unique_ptr<UvcTopology> OpenUvcTopology(const std::string& devicePath);

// Why a device node given by the user is not a USB video function.
enum class VideoNodeProblem {
    None,
    Missing,          // nothing at that path
    NotADeviceNode,   // a file, directory... not a character device
    NotAVideoDevice,  // a character device of another kind (not video4linux)
    NotUsbVideo,      // a video device that is no USB video function (or unreadable descriptors)
};
// The topology of the V4L2 node at nodePath (symbolic links such as /dev/v4l/by-id/... allowed).
std::unique_ptr<UvcTopology> OpenUvcTopologyOfNode(const std::string& nodePath, VideoNodeProblem& problem);
