#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The machine's video capture devices as the rest of the program names them: a friendly name
// and a device path in one stable shape, usb#vid_xxxx&pid_xxxx#<serial>#<node> (lower case) for
// USB devices and the bare node name ("video3") for any other; IEEE-1394 cameras (the firewire
// bus, see FirewireCaptureDevices.h) follow the video4linux nodes. The list is read through
// libudev from sysfs, so it needs no udev daemon (containers, build machines).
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
};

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

// Every video4linux node present now, ordered by node. Empty when udev cannot be read.
std::vector<VideoNodeFacts> ReadVideoNodes();
// The video4linux nodes, then the IEEE-1394 cameras.
std::vector<VideoCaptureDevice> ListVideoCaptureDevices();
