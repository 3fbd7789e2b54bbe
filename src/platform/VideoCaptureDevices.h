#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The machine's video capture devices as the rest of the program names them: a friendly name
// and a device path in one stable shape, usb#vid_xxxx&pid_xxxx#<serial>#<node> (lower case) for
// USB devices and the bare node name ("video3") for any other; IEEE-1394 cameras (the firewire
// bus, see FirewireCaptureDevices.h) follow the video4linux nodes. The list is read through
// libudev from sysfs, so it needs no udev daemon (containers, build machines).
//
// One USB camera has several video nodes on a current kernel: the one that captures video and
// one that carries only metadata. Only nodes that capture video are capture devices; a node is
// asked for its device capabilities (VIDIOC_QUERYCAP), or, where it cannot be opened, the udev
// database is (ID_V4L_CAPABILITIES). A node neither can tell about is listed: opening it for
// playback then tells the operator why it fails (a permission, most often).
//
// Threading: the functions keep no state; any thread may call them at any time.

// How a capture device delivers its video.
enum class CaptureBus {
    V4l2,      // a video4linux node
    Iidc1394,  // an IEEE-1394 digital camera (IIDC), reached by its GUID
    Dv1394,    // an IEEE-1394 AV/C device sending DV, reached by its GUID
};

// One capture device: a video4linux node or an IEEE-1394 camera.
struct VideoCaptureDevice {
    std::string friendlyName;  // the USB product string, else the driver's card name
    std::string devicePath;    // see above
    std::string node;          // device node, e.g. "/dev/video0" or "/dev/fw1"
    CaptureBus bus = CaptureBus::V4l2;
    std::uint64_t guid = 0;    // IEEE-1394 devices only
};

// What udev tells about one video4linux node; the USB fields are empty for other buses.
struct VideoNodeFacts {
    std::string sysPath;    // "/sys/devices/.../video4linux/video0"
    std::string sysName;    // "video0"
    std::string devNode;    // "/dev/video0", empty when udev names none
    std::string cardName;   // the node's "name" attribute
    bool usb = false;
    std::string usbVendor;  // idVendor, four hex digits
    std::string usbProduct; // idProduct
    std::string usbSerial;  // serial, may be empty
    std::string usbProductName;  // product
    // ID_V4L_CAPABILITIES of the udev database (":capture:", ":" for a metadata node); empty
    // where the database has no entry (no udev daemon).
    std::string udevCapabilities;
    // The node's own device capabilities (V4L2_CAP_*); none when it could not be opened or asked.
    std::optional<std::uint32_t> deviceCaps;
};

// A video4linux node is a capture device: a "videoN" node whose device capabilities include
// video capture (single- or multi-planar); without them, one whose udev capabilities include
// ":capture:"; without either, any "videoN" node.
bool IsVideoCaptureNode(const VideoNodeFacts& facts);

// The device capabilities the node reports (device_caps where the driver gives them per node,
// else capabilities); none when the node cannot be opened or does not answer.
std::optional<std::uint32_t> QueryVideoDeviceCaps(const std::string& node);

// usb#vid_<vendor>&pid_<product>#<serial>#<sysName>, all lower case. Characters of the serial
// that would break the shape ('#', '&', blanks, control characters) become '_'.
std::string UsbCaptureDevicePath(std::string_view vendor, std::string_view product,
                                 std::string_view serial, std::string_view sysName);

// The device a node stands for: names and path by the rules above; the node falls back to
// /dev/<sysName> when udev gives none.
VideoCaptureDevice CaptureDeviceFromFacts(const VideoNodeFacts& facts);

struct udev_device;
// What udev tells about one video4linux device it has opened.
VideoNodeFacts VideoNodeFactsOf(udev_device* device);

// Every "videoN" node present now, ordered by node, as udev tells (device capabilities not
// asked). Empty when udev cannot be read.
std::vector<VideoNodeFacts> ReadVideoNodes();
// The video4linux nodes that capture video, then the IEEE-1394 cameras.
std::vector<VideoCaptureDevice> ListVideoCaptureDevices();
