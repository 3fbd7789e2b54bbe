#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class ITopology;

// One terminal or unit of a USB video function, as its video-control interface lists it.
struct UvcNode {
    std::uint8_t subtype = 0;  // the class-specific descriptor subtype: 2 input terminal,
                               // 3 output terminal, 4 selector, 5 processing, 6 extension unit...
    std::uint8_t id = 0;       // bTerminalID / bUnitID: what a control query addresses
};

// The terminals and units of the first video-control interface in a device's raw USB
// descriptors, in descriptor order. Malformed descriptors end the walk: what was read so far
// stands.
std::vector<UvcNode> ParseUvcNodes(std::span<const std::uint8_t> descriptors);

// The topology of the USB video device behind a capture device path (its last "#" part names
// the video node, e.g. "video0"), read from the device's descriptors in sysfs. None when the
// device is not a USB video function or its descriptors cannot be read.
// sysfsRoot is for tests.
std::unique_ptr<ITopology> OpenUvcTopology(const std::string& devicePath,
                                           const std::string& sysfsRoot = "/sys");
