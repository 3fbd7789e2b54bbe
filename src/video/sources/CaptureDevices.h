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
    bool testPattern = false;  // a synthetic device (no hardware) that tests list through the window's options
    std::string node;          // V4L2 device node, e.g. "/dev/video0" (IEEE-1394: "/dev/fw1")
    CaptureBus bus = CaptureBus::V4l2;
    std::uint64_t guid = 0;    // IEEE-1394 cameras
    bool jpegTestPattern = false;  // the synthetic device sends MJPEG (with testPattern)
};

// Present devices: the V4L2 capture nodes with device paths in the
// usb#vid_xxxx&pid_xxxx#<serial>#<node> shape, then the IEEE-1394 cameras
// (1394#<vendor>&<model>#<GUID>#<node>).
std::vector<CaptureDeviceEntry> ListCaptureDevices();

// The same devices as the device list names them.
std::vector<VideoCaptureDevice> AsVideoCaptureDevices(const std::vector<CaptureDeviceEntry>& entries);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
