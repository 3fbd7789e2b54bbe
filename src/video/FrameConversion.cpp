/*
 * Converts frames to BGRx by a route that Configure picks from the input format and Convert then
 * follows. 16-bit grey goes to the thermal view if there is one, formats with a fast plan to
 * ConvertToBgrx, and the rest to GStreamer's general converter. Configure must therefore run
 * before the first frame and again at each change of format.
 */
#include "FrameConversion.h"

#include "ThermalView.h"

FrameConversion::FrameConversion(std::shared_ptr<ThermalView> thermalView) : thermal(std::move(thermalView)) {}

FrameConversion::~FrameConversion()
{
    FreeGeneral();
}

void FrameConversion::FreeGeneral()
{
    if (general)
        gst_video_converter_free(general);
    general = nullptr;
}

bool FrameConversion::Configure(const GstVideoInfo& in, const GstVideoInfo& out)
{
    // The old converter and plan go first, because the early returns below would otherwise leave
    // them in place for Convert to find.
    FreeGeneral();
    fastPlan = {};
    passThrough = GST_VIDEO_INFO_FORMAT(&in) == GST_VIDEO_FORMAT_BGRx;
    thermalPath = thermal && GST_VIDEO_INFO_FORMAT(&in) == GST_VIDEO_FORMAT_GRAY16_LE;
    if (thermal)
        thermal->Restart();  // a new stream: no 16-bit frame of the old one stays
    // No converter is made for BGRx, so such frames have to bypass Convert, which would answer
    // not-negotiated.
    if (passThrough || thermalPath)
        return true;
    fastPlan = PlanBgrxConversion(in);
    if (fastPlan.IsFast())
        return true;
    GstVideoInfo from = in;
    GstVideoInfo to = out;
    general = gst_video_converter_new(&from, &to, nullptr);
    return general != nullptr;
}

GstFlowReturn FrameConversion::Convert(const GstVideoFrame& in, GstVideoFrame& out)
{
    if (thermalPath) {
        thermal->Map(static_cast<const std::uint16_t*>(GST_VIDEO_FRAME_PLANE_DATA(&in, 0)), GST_VIDEO_FRAME_WIDTH(&in),
                     GST_VIDEO_FRAME_HEIGHT(&in), GST_VIDEO_FRAME_PLANE_STRIDE(&in, 0),
                     static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0)),
                     GST_VIDEO_FRAME_PLANE_STRIDE(&out, 0));
        return GST_FLOW_OK;
    }
    if (fastPlan.IsFast())
        return ConvertToBgrx(fastPlan, in, out) ? GST_FLOW_OK : GST_FLOW_ERROR;
    if (!general)
        return GST_FLOW_NOT_NEGOTIATED;
    gst_video_converter_frame(general, &in, &out);
    return GST_FLOW_OK;
}

void FrameConversion::CountFrame()
{
    if (thermal)
        thermal->CountFrame();
}

const char* FrameConversion::Describe() const
{
    if (passThrough)
        return "none (BGRx)";
    if (thermalPath)
        return "thermal view";
    if (!fastPlan.IsFast())
        return "GStreamer's general converter";
    return fastPlan.matrix == YuvMatrix::Bt709 ? "own BT.709 rows" : "libyuv";
}

std::shared_ptr<const RawFrame> FrameConversion::CountsOfLastFrame() const
{
    // Null unless the current format takes the thermal route, even if a thermal view is attached.
    return thermalPath && thermal ? thermal->NewestShared() : nullptr;
}
