#pragma once

#include "VideoCaptureDevices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// IEEE-1394 cameras as capture devices. Linux lists the nodes of the bus under the firewire
// subsystem ("fw1", device node /dev/fw1) with their units below them ("fw1.0"); a node is a
// camera when one of its units is an IIDC digital camera or an AV/C device (specifier 0x00a02d).
// The device path has the shape 1394#<vendor>&<model>#<GUID>#<node>: vendor and model names as
// the camera's configuration ROM spells them (case kept; '#', '&', blanks and control
// characters become '_'), the GUID as 16 upper-case hex digits, lowest byte first.
//
// Threading: the functions keep no state; any thread may call them at any time.

struct FirewireUnitFacts {
    std::uint32_t specifierId = 0;
    std::uint32_t version = 0;
    std::string modelName;
};

// What udev tells about one node of the bus.
struct FirewireNodeFacts {
    std::string sysPath;  // "/sys/devices/.../fw1"
    std::string sysName;  // "fw1"
    std::string devNode;  // "/dev/fw1", empty when udev names none
    bool isLocal = false;  // the machine's own controller
    std::uint64_t guid = 0;
    std::uint32_t vendorId = 0;
    std::string vendorName;
    std::uint32_t modelId = 0;
    std::string modelName;
    std::vector<FirewireUnitFacts> units;
};

// True for the name of a node ("fw1"), false for a unit ("fw1.0") and anything else.
bool IsFirewireNodeName(std::string_view sysName);

// How the node's units deliver video; none when no unit is a camera.
std::optional<CaptureBus> FirewireCaptureBus(const std::vector<FirewireUnitFacts>& units);

std::string FirewireCaptureDevicePath(std::string_view vendor, std::string_view model, std::uint64_t guid,
                                      std::string_view sysName);

// The capture device a node stands for, or none (the local controller, a node without camera
// units). Friendly name "<vendor> <model>"; missing names fall back to the hex identifiers.
std::optional<VideoCaptureDevice> FirewireCaptureDeviceFromFacts(const FirewireNodeFacts& facts);

struct udev_device;
// What udev tells about a node it has opened, its units included.
FirewireNodeFacts FirewireNodeFactsOf(udev_device* node);

// A camera with the sysfs path of its node.
struct FirewireCamera {
    std::string sysPath;
    VideoCaptureDevice device;
};
// Every camera on the IEEE-1394 buses now, ordered by node. Empty when udev cannot be read.
std::vector<FirewireCamera> ReadFirewireCameras();
std::vector<VideoCaptureDevice> ListFirewireCaptureDevices();
