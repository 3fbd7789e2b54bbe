#pragma once

#include "LocalCaptureDriver.h"

#include <cstdint>
#include <string>

// What the video graph of the camera being played tells the local channel, taken on the
// thread that owns the graph so that the exchange may run on another.
struct LocalCaptureFacts {
    bool hasGraph = false;          // a graph with a capture source exists
    bool hasExtensionUnit = false;  // the maker's USB camera
    std::string extensionDeviceNode;  // "/dev/video0"; empty when no extension unit was found
    std::uint8_t extensionUnitId = 0;
};

// The capture driver on Linux: the extension unit through UVCIOC_CTRL_QUERY on the V4L2 node
// (held under the node's advisory lock for the exchange); the capture pin's property set does
// not exist here and reports itself unsupported; no raw AV/C transport is offered
// (kLocalNoInterface), so such a request fails.
//
// Threading: see ILocalCaptureDriver; the facts are a copy.
class LinuxCaptureDriver : public ILocalCaptureDriver {
public:
    explicit LinuxCaptureDriver(LocalCaptureFacts facts) : facts_(std::move(facts)) {}

    bool HasGraph() const override { return facts_.hasGraph; }
    bool HasExtensionUnit() const override { return facts_.hasExtensionUnit; }
    int OpenExtensionUnit(std::unique_ptr<IExtensionUnit>& unit) override;
    int OpenPinPropertySet(std::unique_ptr<IPinPropertySet>& set) override;
    int OpenAvcTransport(std::unique_ptr<IAvcTransport>& transport) override;

private:
    LocalCaptureFacts facts_;
};
