#pragma once

#include "CaptureDevices.h"
#include "GstRef.h"
#include "IVideoSource.h"

#include <vector>

// A local capture device as a source.
//
// Element chain: bin "Video Capture" = [v4l2src device=<node> | videotestsrc is-live (test
// pattern)] -> capsfilter (the applied format) -> ghost pad "src". The formats are probed on the
// user-interface thread when the source is made (the V4L2 node opened in READY and closed
// again); frames then flow on GStreamer's streaming thread.
class CCaptureSource final : public IVideoSource, public IStreamConfig {
public:
    explicit CCaptureSource(const CaptureDeviceEntry& device);

    bool IsValid() const { return bin != nullptr; }
    GstElement* Element() override { return bin.get(); }
    IStreamConfig* StreamConfig() override { return this; }
    bool ConnectTo(GstElement* downstream) override;

    VideoResult GetNumberOfCapabilities(std::int32_t& count, std::int32_t& capsBlockSize) override;
    VideoResult GetStreamCaps(std::int32_t index, Capability& capability) override;
    VideoResult GetFormat(Capability& format) override;
    VideoResult SetFormat(const Capability& format) override;

    // The formats the synthetic device offers.
    static std::vector<Capability> TestPatternCapabilities();

private:
    std::vector<Capability> ProbeCapabilities(GstElement* producer);

    GstElementRef bin;
    GstElement* formatFilter = nullptr;  // owned by bin
    std::vector<Capability> capabilities;
    bool formatApplied = false;
    Capability currentFormat;
};
