/*
 * Finds out over RTSP which video streams a camera offers, then receives the chosen one through
 * rtspsrc. Scan sends its own DESCRIBE and turns the answer into streams_; SetFormat picks an
 * entry and stores its number in selectedStream_. When the pipeline starts, rtspsrc asks
 * OnSelectStream which stream to set up and announces its pad to OnPadAdded, which links it to the
 * element remembered by ConnectTo. So scan, format and downstream element have to be settled
 * before the start. Slower frame rates are made locally, by dropping decoded buffers.
 */
#include "CNetworkStreamSource.h"

#include <gst/rtsp/gstrtspmessage.h>

#include <arpa/inet.h>

namespace {

// System and network errors both count as a refused connection. A call interrupted by a flush
// falls under the default, so a stopped scan ends as kVideoFail.
VideoResult FromRtspResult(GstRTSPResult result)
{
    switch (result) {
    case GST_RTSP_OK: return kVideoOk;
    case GST_RTSP_ETIMEOUT: return kVideoTimeout;
    case GST_RTSP_ESYS:
    case GST_RTSP_ENET: return kVideoConnectionRefused;
    default: return kVideoFail;
    }
}

}  // namespace

std::string RtspUrlFor(std::uint32_t address, std::uint16_t port)
{
    in_addr inAddress{};
    // Stored without swapping bytes, since s_addr and inet_ntop also use network order.
    inAddress.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &inAddress, text, sizeof text);
    return "rtsp://" + std::string(text) + ":" + std::to_string(port) + "/";
}

// The timeout applies to connecting, sending and receiving separately: with 3,000,000 microseconds
// the three waits can add up to about 9 seconds. sdpText is written only on success.
VideoResult DescribeRtspSource(const std::string& url, std::int64_t timeoutUs, std::string& sdpText,
                               std::stop_token stop)
{
    GstRTSPUrl* rawUrl = nullptr;
    if (gst_rtsp_url_parse(url.c_str(), &rawUrl) != GST_RTSP_OK)
        return kVideoInvalidArg;
    GstRtspUrlRef parsedUrl(rawUrl);
    GstRTSPConnection* rawConnection = nullptr;
    if (gst_rtsp_connection_create(parsedUrl.get(), &rawConnection) != GST_RTSP_OK)
        return kVideoFail;
    // Declared before flushOnStop and so destroyed after it. The callback's destructor waits for a
    // flush running on another thread, so the raw pointer never outlives the connection.
    GstRtspConnectionRef connection(rawConnection);
    // Every call on the connection returns at once once it is flushing.
    std::stop_callback flushOnStop(stop, [raw = connection.get()] { gst_rtsp_connection_flush(raw, TRUE); });
    // If the stop came earlier, the callback has already run inside its constructor; this check
    // saves the connection attempt.
    if (stop.stop_requested())
        return kVideoFail;
    if (auto result = gst_rtsp_connection_connect_usec(connection.get(), timeoutUs); result != GST_RTSP_OK)
        return FromRtspResult(result);

    GstRTSPMessage* rawRequest = nullptr;
    gst_rtsp_message_new_request(&rawRequest, GST_RTSP_DESCRIBE, url.c_str());
    GstRtspMessageRef request(rawRequest);
    gst_rtsp_message_add_header(request.get(), GST_RTSP_HDR_CSEQ, "1");
    gst_rtsp_message_add_header(request.get(), GST_RTSP_HDR_ACCEPT, "application/sdp");
    if (auto result = gst_rtsp_connection_send_usec(connection.get(), request.get(), timeoutUs);
        result != GST_RTSP_OK)
        return FromRtspResult(result);

    GstRTSPMessage* rawResponse = nullptr;
    gst_rtsp_message_new(&rawResponse);
    GstRtspMessageRef response(rawResponse);
    if (auto result = gst_rtsp_connection_receive_usec(connection.get(), response.get(), timeoutUs);
        result != GST_RTSP_OK)
        return FromRtspResult(result);
    GstRTSPStatusCode code = GST_RTSP_STS_INVALID;
    // Only a response with status 200 counts. Other codes, such as 401 or 404, end as kVideoFail.
    if (gst_rtsp_message_get_type(response.get()) != GST_RTSP_MESSAGE_RESPONSE ||
        gst_rtsp_message_parse_response(response.get(), &code, nullptr, nullptr) != GST_RTSP_OK ||
        code != GST_RTSP_STS_OK)
        return kVideoFail;
    guint8* body = nullptr;
    guint size = 0;
    if (gst_rtsp_message_get_body(response.get(), &body, &size) != GST_RTSP_OK || !body)
        return kVideoFail;
    // The body belongs to the response message, so its text is copied out by size before the
    // message is freed.
    sdpText.assign(reinterpret_cast<const char*>(body), size);
    gst_rtsp_connection_close(connection.get());
    return kVideoOk;
}

CNetworkStreamSource::CNetworkStreamSource(std::uint16_t rtspPort)
    : rtspSource_(MakeElement("rtspsrc", "Video Capture")), port_(rtspPort)
{
    if (!rtspSource_)
        return;
    g_object_set(rtspSource_.get(), "latency", kLatencyMs, nullptr);
    g_signal_connect(rtspSource_.get(), "select-stream", G_CALLBACK(&CNetworkStreamSource::OnSelectStream), this);
    g_signal_connect(rtspSource_.get(), "pad-added", G_CALLBACK(&CNetworkStreamSource::OnPadAdded), this);
}

CNetworkStreamSource::~CNetworkStreamSource()
{
    // The handlers hold a plain pointer to this object, and a pipeline may keep rtspsrc alive
    // longer; without this a late signal would call into a deleted source.
    if (rtspSource_)
        g_signal_handlers_disconnect_by_data(rtspSource_.get(), this);
}

VideoResult CNetworkStreamSource::Scan(std::uint32_t address)
{
    const std::string url = RtspUrlFor(address, port_);
    std::string sdp;
    if (VideoResult result = DescribeRtspSource(url, kScanTimeoutUs, sdp, cancel_); Failed(result))
        return result;
    // Reached only after a good answer, so a failed scan leaves the earlier list and location as
    // they were. The applied format is dropped because it referred to the old list.
    streams_ = VideoStreamsFromSdp(sdp);
    formatApplied_ = false;
    g_object_set(rtspSource_.get(), "location", url.c_str(), nullptr);
    return kVideoOk;
}

VideoResult CNetworkStreamSource::SetMulticast(std::int32_t multicast)
{
    // Nonzero allows multicast alone. Zero allows unicast UDP and TCP, where rtspsrc tries UDP
    // first and falls back to TCP.
    const GstRTSPLowerTrans protocols = multicast
        ? GST_RTSP_LOWER_TRANS_UDP_MCAST
        : static_cast<GstRTSPLowerTrans>(GST_RTSP_LOWER_TRANS_UDP | GST_RTSP_LOWER_TRANS_TCP);
    g_object_set(rtspSource_.get(), "protocols", protocols, nullptr);
    return kVideoOk;
}

VideoResult CNetworkStreamSource::GetNumberOfCapabilities(std::int32_t& count, std::int32_t& capsBlockSize)
{
    count = static_cast<std::int32_t>(streams_.size());
    capsBlockSize = kVideoCapsBlockSize;
    return kVideoOk;
}

VideoResult CNetworkStreamSource::GetStreamCaps(std::int32_t index, Capability& capability)
{
    if (index < 0 || index >= static_cast<std::int32_t>(streams_.size()))
        return kVideoInvalidArg;
    capability = streams_[index].capability;
    return kVideoOk;
}

VideoResult CNetworkStreamSource::GetFormat(Capability& format)
{
    if (!formatApplied_) {
        if (streams_.empty())
            return kVideoFail;
        format = streams_.front().capability;
        return kVideoOk;
    }
    format = currentFormat_;
    return kVideoOk;
}

// The stream is matched by sourceStream alone. The other values come from the scan, except a
// positive avgTimePerFrame, which is taken from the caller.
VideoResult CNetworkStreamSource::SetFormat(const Capability& format)
{
    for (const SdpVideoStream& stream : streams_) {
        if (stream.capability.sourceStream != format.sourceStream)
            continue;
        currentFormat_ = stream.capability;
        if (format.avgTimePerFrame > 0)
            currentFormat_.avgTimePerFrame = format.avgTimePerFrame;
        formatApplied_ = true;
        // Atomic because OnSelectStream reads it on a thread of rtspsrc.
        selectedStream_.store(format.sourceStream);
        // The camera sends at its highest rate; a slower one is had by letting fewer frames
        // through after decoding, without stopping the stream.
        const bool slower = currentFormat_.avgTimePerFrame > stream.capability.minFrameInterval;
        // Capability intervals count 100 ns units and the gate gets nanoseconds, hence the factor.
        // With a shortest interval of 400,000 (25 frames/s), a request for 800,000 sets 80,000,000
        // ns, or 12.5 frames/s; a request for 400,000 sets 0.
        rateGate_.SetInterval(slower ? currentFormat_.avgTimePerFrame * 100 : 0);
        return kVideoOk;
    }
    return kVideoInvalidArg;
}

std::string CNetworkStreamSource::AppliedEncoding() const
{
    // Compared with the stream's own number, not its place in the list. The selection starts at 0,
    // so after a scan stream 0 can be reported before any format is applied.
    const int selected = selectedStream_.load();
    for (const SdpVideoStream& stream : streams_)
        if (stream.capability.sourceStream == selected)
            return stream.encodingName;
    return {};
}

// Only remembers the element: rtspsrc has no pad to link until the stream is set up. True
// therefore does not mean that anything is linked yet.
bool CNetworkStreamSource::ConnectTo(GstElement* downstream)
{
    if (!rtspSource_ || !downstream)
        return false;
    downstreamElement_ = AddRef(downstream);
    return true;
}

void CNetworkStreamSource::InstallRateGate(GstPad* decodedPad)
{
    // The probe keeps a plain pointer to this source, which has to exist for as long as buffers
    // pass the pad.
    gst_pad_add_probe(decodedPad, GST_PAD_PROBE_TYPE_BUFFER, &CNetworkStreamSource::OnDecodedBuffer, this,
                      nullptr);
}

gboolean CNetworkStreamSource::OnSelectStream(GstElement*, guint number, GstCaps*, gpointer self)
{
    auto* source = static_cast<CNetworkStreamSource*>(self);
    // Streams answered with FALSE are never set up, so the camera does not send them. With stream
    // 1 selected, 0 and 2 are refused.
    return static_cast<int>(number) == source->selectedStream_.load();
}

void CNetworkStreamSource::OnPadAdded(GstElement*, GstPad* pad, gpointer self)
{
    auto* source = static_cast<CNetworkStreamSource*>(self);
    if (!source->downstreamElement_ || GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstPadRef sinkPad = Adopt(gst_element_get_static_pad(source->downstreamElement_.get(), "sink"));
    // The first pad to arrive takes the sink; a later one finds it linked and is left alone.
    if (sinkPad && !gst_pad_is_linked(sinkPad.get()))
        gst_pad_link(pad, sinkPad.get());
}

GstPadProbeReturn CNetworkStreamSource::OnDecodedBuffer(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    auto* source = static_cast<CNetworkStreamSource*>(self);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    const GstClockTime timestamp = GST_BUFFER_PTS(buffer);
    // A buffer without a timestamp is passed to the gate as -1, which no valid time can be.
    const std::int64_t ns = GST_CLOCK_TIME_IS_VALID(timestamp) ? static_cast<std::int64_t>(timestamp) : -1;
    // DROP discards just this buffer; the stream itself goes on.
    return source->rateGate_.Admit(ns) ? GST_PAD_PROBE_OK : GST_PAD_PROBE_DROP;
}
