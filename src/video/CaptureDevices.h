#pragma once

#include "VideoCaptureDevices.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A local video capture device as the capture graph finds it by its device path.
struct CaptureDeviceEntry {
    std::string friendlyName;
    std::string devicePath;
    bool testPattern = false;  // a synthetic device (no hardware), for tests and demos
    std::string node;          // V4L2 device node, e.g. "/dev/video0" (IEEE-1394: "/dev/fw1")
    CaptureBus bus = CaptureBus::V4l2;
    std::uint64_t guid = 0;    // IEEE-1394 cameras
    bool jpegTestPattern = false;  // the synthetic device sends MJPEG (with testPattern)
};

// The environment variable that lists test-pattern devices: "Name=path;Other name=path2".
inline constexpr const char* kTestCaptureDevicesVariable = "VEXO_TEST_CAPTURE_DEVICES";

std::vector<CaptureDeviceEntry> ParseTestPatternDevices(std::string_view list);

// Present devices: the test-pattern devices of the environment, then the V4L2 capture nodes
// with device paths in the usb#vid_xxxx&pid_xxxx#<serial>#<node> shape, then the IEEE-1394
// cameras (1394#<vendor>&<model>#<GUID>#<node>).
std::vector<CaptureDeviceEntry> ListCaptureDevices();

// The same devices as the device list names them.
std::vector<VideoCaptureDevice> AsVideoCaptureDevices(const std::vector<CaptureDeviceEntry>& entries);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
