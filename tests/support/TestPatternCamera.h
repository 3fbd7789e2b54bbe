#pragma once

#include "CaptureDevices.h"

#include <string>
#include <vector>

// A device list of one test-pattern camera (no hardware), for tests that play a local camera.
inline std::vector<CaptureDeviceEntry> OneTestPatternCamera(std::string friendlyName, std::string devicePath)
{
    CaptureDeviceEntry device;
    device.friendlyName = std::move(friendlyName);
    device.devicePath = std::move(devicePath);
    device.testPattern = true;
    return {device};
}

// The same camera sending MJPEG (the test pattern encoded), as many USB cameras do.
inline std::vector<CaptureDeviceEntry> OneJpegTestPatternCamera(std::string friendlyName, std::string devicePath)
{
    std::vector<CaptureDeviceEntry> devices = OneTestPatternCamera(std::move(friendlyName), std::move(devicePath));
    devices.front().jpegTestPattern = true;
    return devices;
}
