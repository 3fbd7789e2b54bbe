/*
 * Settles once per stream how frames become BGRx, then applies that choice to each frame.
 * Configure tries the ways in order: BGRx passes as it is, 16-bit grey goes to the thermal view if
 * there is one, then PlanBgrxConversion's fast plan, and last a GstVideoConverter, which this
 * class owns and frees. Convert only follows the flags and the plan Configure left, so Configure
 * has to succeed first.
 */
#include "FrameConversion.h"

#include "ThermalView.h"

FrameConversion::FrameConversion(std::shared_ptr<ThermalView> thermalView) : thermal_(std::move(thermalView)) {}

FrameConversion::~FrameConversion()
{
    FreeGeneral();
}

void FrameConversion::FreeGeneral()
{
    if (general_)
        gst_video_converter_free(general_);
    general_ = nullptr;
}

bool FrameConversion::Configure(const GstVideoInfo& in, const GstVideoInfo& out)
{
    // Configure may run again for another stream; a converter built for the old formats must not
    // be used on the new frames.
    FreeGeneral();
    fastPlan_ = {};
    // BGRx gets neither a plan nor a converter here, so callers are to ask PassesThrough and skip
    // Convert for such frames.
    passThrough_ = GST_VIDEO_INFO_FORMAT(&in) == GST_VIDEO_FORMAT_BGRx;
    // Without a thermal view, 16-bit grey falls through to the ordinary ways below.
    thermalPath_ = thermal_ && GST_VIDEO_INFO_FORMAT(&in) == GST_VIDEO_FORMAT_GRAY16_LE;
    if (thermal_)
        thermal_->Restart();  // a new stream: no 16-bit frame of the old one stays
    if (passThrough_ || thermalPath_)
        return true;
    fastPlan_ = PlanBgrxConversion(in);
    if (fastPlan_.IsFast())
        return true;
    GstVideoInfo from = in;
    GstVideoInfo to = out;
    general_ = gst_video_converter_new(&from, &to, nullptr);
    return general_ != nullptr;
}

GstFlowReturn FrameConversion::Convert(const GstVideoFrame& in, GstVideoFrame& out)
{
    if (thermalPath_) {
        thermal_->Map(static_cast<const std::uint16_t*>(GST_VIDEO_FRAME_PLANE_DATA(&in, 0)), GST_VIDEO_FRAME_WIDTH(&in),
                     GST_VIDEO_FRAME_HEIGHT(&in), GST_VIDEO_FRAME_PLANE_STRIDE(&in, 0),
                     static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0)),
                     GST_VIDEO_FRAME_PLANE_STRIDE(&out, 0));
        // Returning here keeps PaintWithoutCounts for pictures not made from 16-bit counts.
        return GST_FLOW_OK;
    }
    if (fastPlan_.IsFast()) {
        if (!ConvertToBgrx(fastPlan_, in, out))
            return GST_FLOW_ERROR;
    } else {
        if (!general_)
            return GST_FLOW_NOT_NEGOTIATED;
        gst_video_converter_frame(general_, &in, &out);
    }
    // Regions stay in place (shown unavailable) on a picture without counts.
    if (thermal_)
        thermal_->PaintWithoutCounts(static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0)),
                                     GST_VIDEO_FRAME_WIDTH(&out), GST_VIDEO_FRAME_HEIGHT(&out),
                                     GST_VIDEO_FRAME_PLANE_STRIDE(&out, 0));
    return GST_FLOW_OK;
}

void FrameConversion::CountFrame()
{
    if (thermal_)
        thermal_->CountFrame();
}

const char* FrameConversion::Describe() const
{
    if (passThrough_)
        return "none (BGRx)";
    if (thermalPath_)
        return "thermal view";
    if (!fastPlan_.IsFast())
        return "GStreamer's general converter";
    return fastPlan_.matrix == YuvMatrix::Bt709 ? "own BT.709 rows" : "libyuv";
}

std::shared_ptr<const RawFrame> FrameConversion::CountsOfLastFrame() const
{
    return thermalPath_ && thermal_ ? thermal_->NewestShared() : nullptr;
}
