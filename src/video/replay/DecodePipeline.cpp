/*
 * Runs a GStreamer pipeline that takes the counts track out of a Matroska file and hands its
 * decoded frames to the caller one by one. The demuxer shows its pads only after it has begun
 * reading the file, so the decoder is linked from a callback while Start brings the pipeline to
 * PAUSED. Coded frames then pass the optional filter at the decoder's input, and decoded ones wait
 * in the appsink, where the streaming thread leaves them for Pull. Seek and Pull need the pipeline
 * that a successful Start returns.
 */
#include "DecodePipeline.h"

namespace {

constexpr GstClockTime kFrameWait = 10 * GST_SECOND;

// Links the counts track to the decoder (data) as soon as the demuxer shows it.
void OnDecodePad(GstElement*, GstPad* pad, gpointer data)
{
    if (!IsCountsPad(pad))
        return;
    GstPadRef decoderInput = Adopt(gst_element_get_static_pad(static_cast<GstElement*>(data), "sink"));
    // The first counts track takes the decoder's only input; a further one stays unlinked.
    if (!gst_pad_is_linked(decoderInput.get()))
        gst_pad_link(pad, decoderInput.get());
}

}  // namespace

bool IsVideoPad(GstPad* pad)
{
    return g_str_has_prefix(GST_PAD_NAME(pad), "video");
}

std::string PadKind(GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    std::string kind;
    // The name belongs to the caps, so it is copied into the string before they are released.
    if (caps && gst_caps_get_size(caps) > 0)
        kind = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    if (caps)
        gst_caps_unref(caps);
    return kind;
}

bool IsCountsPad(GstPad* pad)
{
    return IsVideoPad(pad) && PadKind(pad) == kCountsKind;
}

GstElementRef DemuxPipeline(const std::string& path, GCallback onPad, gpointer data)
{
    GstElementRef pipeline = Adopt(gst_pipeline_new(nullptr));
    // A new pipeline starts with a floating reference; sinking it makes that reference an owned
    // one.
    gst_object_ref_sink(pipeline.get());
    GstElementRef source = MakeElement("filesrc");
    GstElementRef demuxer = MakeElement("matroskademux");
    if (!source || !demuxer || !gst_bin_add(GST_BIN(pipeline.get()), source.get()) ||
        !gst_bin_add(GST_BIN(pipeline.get()), demuxer.get()) || !gst_element_link(source.get(), demuxer.get()))
        return nullptr;
    g_object_set(source.get(), "location", path.c_str(), nullptr);
    // Connected before the pipeline leaves NULL, so no pad is missed. The demuxer keeps data as a
    // bare pointer, so it must live as long as pads can appear; Start passes the decoder, which it
    // then adds to the same pipeline.
    g_signal_connect(demuxer.get(), "pad-added", onPad, data);
    return pipeline;
}

GstPadProbeReturn DecodePipeline::Sift(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    const GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    // A frame without a timestamp cannot be put to the filter and goes on to the decoder.
    if (GST_BUFFER_PTS_IS_VALID(buffer) &&
        !static_cast<DecodePipeline*>(self)->filter_(static_cast<std::int64_t>(GST_BUFFER_PTS(buffer))))
        return GST_PAD_PROBE_DROP;
    return GST_PAD_PROBE_OK;
}

std::unique_ptr<DecodePipeline> DecodePipeline::Start(const std::string& path, Filter filter, int threads,
                                                      unsigned queued, std::string& error)
{
    std::unique_ptr<DecodePipeline> decoding(new DecodePipeline);
    decoding->filter_ = std::move(filter);
    GstElementRef decoder = MakeElement("avdec_ffv1");
    decoding->frameSink_ = MakeElement("appsink");
    if (!decoder || !decoding->frameSink_) {
        error = "GStreamer's FFV1 decoder (gstreamer1.0-libav) is missing";
        return nullptr;
    }
    GstElement* sink = decoding->frameSink_.get();
    decoding->pipeline_ = DemuxPipeline(path, G_CALLBACK(&OnDecodePad), decoder.get());
    GstElement* pipeline = decoding->pipeline_.get();
    if (!pipeline || !gst_bin_add(GST_BIN(pipeline), decoder.get()) || !gst_bin_add(GST_BIN(pipeline), sink) ||
        !gst_element_link(decoder.get(), sink)) {
        error = "the decoding pipeline cannot be built";
        return nullptr;
    }
    g_object_set(decoder.get(), "max-threads", threads, nullptr);
    // Without sync, frames come as fast as they are decoded instead of at their playing times. A
    // full queue holds the streaming thread back until Pull takes a frame, which bounds the memory
    // used.
    g_object_set(sink, "sync", FALSE, "max-buffers", queued, nullptr);
    // With an empty filter no probe is set and every frame is decoded; Sift would throw on calling
    // it.
    if (decoding->filter_) {
        GstPadRef decoderInput = Adopt(gst_element_get_static_pad(decoder.get(), "sink"));
        gst_pad_add_probe(decoderInput.get(), GST_PAD_PROBE_TYPE_BUFFER, &Sift, decoding.get(), nullptr);
    }
    // PAUSED is complete once a first frame has reached the sink. Only an outright failure ends
    // Start: if the wait merely runs out, the pipeline is still set to PLAYING.
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(pipeline, nullptr, nullptr, kFrameWait) == GST_STATE_CHANGE_FAILURE ||
        gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        error = "the decoding pipeline does not start";
        return nullptr;
    }
    return decoding;
}

DecodePipeline::~DecodePipeline()
{
    // Going to NULL stops the streaming thread before the members go, so Sift no longer uses its
    // bare pointer to this object. A failed Start also ends here, possibly before there is a
    // pipeline.
    if (pipeline_)
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
}

bool DecodePipeline::Seek(std::int64_t fileTimeNs, std::int64_t stopNs)
{
    // The flush also discards frames decoded ahead and still queued, so they are not pulled after
    // the seek.
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    return gst_element_seek(pipeline_.get(), 1.0, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, fileTimeNs,
                            GST_SEEK_TYPE_SET, stopNs < 0 ? -1 : stopNs);
}

GstSampleRef DecodePipeline::Pull()
{
    return GstSampleRef(gst_app_sink_try_pull_sample(GST_APP_SINK(frameSink_.get()), kFrameWait));
}
