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
