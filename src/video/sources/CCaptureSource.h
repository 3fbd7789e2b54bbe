#pragma once

#include "CaptureAccess.h"
#include "CaptureDevices.h"
#include "GstRef.h"
#include "IVideoSource.h"

#include <string>
#include <vector>

// A local capture device as a source.
//
// Element chain: bin "Video Capture" = producer -> capsfilter (the applied format) -> [decoder
// (jpegdec) while the applied format is compressed] -> ghost pad "src". The producer is v4l2src
// for a video4linux node, dc1394src for an IEEE-1394 digital camera, dv1394src with its DV
// demultiplexer and decoder for an AV/C device, or videotestsrc (optionally through jpegenc) for
// the synthetic device. The formats are probed on the user-interface thread when the source is
// made (the device opened in READY and closed again); frames then flow on GStreamer's streaming
// thread.
//
// A source that cannot be made is not valid and tells why (Problem): the device may not be
// opened, another program holds it, or the GStreamer element for its bus is not installed.
//
// Threading: user-interface thread only.
class CCaptureSource final : public IVideoSource, public IStreamConfig {
public:
    explicit CCaptureSource(const CaptureDeviceEntry& device);

    bool IsValid() const { return bin_ != nullptr; }
    // Why the source is not valid, for the operator; empty when there is no known reason.
    const std::string& Problem() const { return problem_; }
    const CaptureDeviceEntry& Device() const { return device_; }
    GstElement* Element() override { return bin_.get(); }
    IStreamConfig* StreamConfig() override { return this; }
    bool ConnectTo(GstElement* downstream) override;

    VideoResult GetNumberOfCapabilities(std::int32_t& count, std::int32_t& capsBlockSize) override;
    VideoResult GetStreamCaps(std::int32_t index, Capability& capability) override;
    VideoResult GetFormat(Capability& format) override;
    VideoResult SetFormat(const Capability& format) override;

    // The formats the synthetic device offers.
    static std::vector<Capability> TestPatternCapabilities();
    static std::vector<Capability> JpegTestPatternCapabilities();

private:
    GstElementRef MakeProducer(const CaptureDeviceEntry& device);
    std::vector<Capability> ProbeCapabilities(GstElement* producer);
    // Puts the decoder the applied format needs (or none) between the filter and the ghost pad.
    bool PlaceDecoder(const MediaSubtype& subtype);

    CaptureDeviceEntry device_;
    GstElementRef bin_;
    GstElement* formatFilter_ = nullptr;  // owned by bin
    GstElement* decoder_ = nullptr;       // owned by bin, while a compressed format is applied
    GstPad* ghost_ = nullptr;             // owned by bin
    std::vector<Capability> capabilities_;
    bool formatApplied_ = false;
    Capability currentFormat_;
    std::string problem_;
};
