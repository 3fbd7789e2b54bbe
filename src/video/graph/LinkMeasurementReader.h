#pragma once

#include "MeasurementBox.h"

#include <cstdint>
#include <optional>
#include <string>

class CDevice;
class DeviceLinkHost;

// Reads the integer resources of ReadMeasurementBox from a camera through the camera link
// (GetDeviceResource), one synchronous exchange per path on the calling thread:
//   ReadMeasurementBox(LinkMeasurementReader(device, host))
// A value of byte or integer type is the answer. No answer, and an answer of another type
// (whose integer the box cannot use), count as unanswered: the box keeps its default there.
// The device and the host must outlive the reader.
class LinkMeasurementReader {
public:
    LinkMeasurementReader(CDevice* device, DeviceLinkHost& host) : device_(device), host_(&host) {}

    std::optional<std::int32_t> operator()(const std::string& path) const;

private:
    CDevice* device_;
    DeviceLinkHost* host_;
};
