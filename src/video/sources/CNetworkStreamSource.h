#pragma once

#include "FrameRateGate.h"
#include "GstRef.h"
#include "IVideoSource.h"
#include "SdpCapabilities.h"

#include <atomic>
#include <cstdint>
#include <stop_token>
#include <vector>

// The network stream source: receives a network camera's video over RTSP.
//
// Element chain: rtspsrc (named "Video Capture"; jitter buffer of kLatencyMs, only the stream
// of the applied format is set up) -> [its pad for that stream] -> the downstream element given
// to ConnectTo. Scan describes rtsp://<address>:<port>/ on the thread that builds the graph
// (bounded by kScanTimeoutUs, ended early by a stop request) and lists one capability per video media of the answer. The new pad appears
// on rtspsrc's own thread, which links it and nothing else; the frame-rate gate runs on the
// streaming thread after decoding.
class CNetworkStreamSource final : public IVideoSource,
                                   public IStreamConfig,
                                   public IRtspSourceControl {
public:
    static constexpr std::uint16_t kDefaultRtspPort = 554;
    static constexpr std::int64_t kScanTimeoutUs = 3'000'000;
    static constexpr unsigned kLatencyMs = 20;

    explicit CNetworkStreamSource(std::uint16_t rtspPort = kDefaultRtspPort);
    ~CNetworkStreamSource() override;

    GstElement* Element() override { return rtspSource_.get(); }
    IStreamConfig* StreamConfig() override { return this; }
    IRtspSourceControl* RtspControl() override { return this; }
    bool ConnectTo(GstElement* downstream) override;
    // Installs the frame-rate gate on a pad that carries decoded frames.
    void InstallRateGate(GstPad* decodedPad);

    VideoResult Scan(std::uint32_t address) override;
    // A stop request ends a Scan waiting for its answer at once (as a failed one).
    void SetCancel(std::stop_token stop) { cancel_ = std::move(stop); }
    VideoResult SetMulticast(std::int32_t multicast) override;

    VideoResult GetNumberOfCapabilities(std::int32_t& count, std::int32_t& capsBlockSize) override;
    VideoResult GetStreamCaps(std::int32_t index, Capability& capability) override;
    VideoResult GetFormat(Capability& format) override;
    VideoResult SetFormat(const Capability& format) override;

    // The encoding of the applied stream ("H264", "MP4V-ES", "RAW", ...); empty before a scan.
    std::string AppliedEncoding() const;
    const std::vector<SdpVideoStream>& Streams() const { return streams_; }

private:
    static gboolean OnSelectStream(GstElement*, guint number, GstCaps*, gpointer self);
    static void OnPadAdded(GstElement*, GstPad* pad, gpointer self);
    static GstPadProbeReturn OnDecodedBuffer(GstPad*, GstPadProbeInfo* info, gpointer self);

    GstElementRef rtspSource_;
    std::uint16_t port_;
    std::vector<SdpVideoStream> streams_;
    std::stop_token cancel_;
    bool formatApplied_ = false;
    Capability currentFormat_;
    std::atomic<int> selectedStream_{0};
    GstElementRef downstreamElement_;
    FrameRateGate rateGate_;
};

// RTSP DESCRIBE of url; the session description text of the answer. A stop request ends the wait
// at once (GStreamer's flush of the connection).
VideoResult DescribeRtspSource(const std::string& url, std::int64_t timeoutUs, std::string& sdpText,
                               std::stop_token stop = {});

// The stream address of a camera: rtsp://<IPv4 address>:<port>/ (address in network byte order).
std::string RtspUrlFor(std::uint32_t address, std::uint16_t port);
