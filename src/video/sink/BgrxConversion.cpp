/*
 * Chooses and runs a direct conversion of raw YUV frames into BGRx. PlanBgrxConversion reduces a
 * frame description to a path (how the samples lie in memory) and a matrix (coefficients plus
 * range), or to the General plan when the pair has no direct route. ConvertToBgrx checks the
 * mapped frames against such a plan, then dispatches on the matrix first and the path second. No
 * state is kept between calls, so a plan can be made once per format and used for each frame that
 * fits it.
 */
#include "BgrxConversion.h"

#include "VideoRangeBt709.h"

#include <libyuv/convert_argb.h>

#include <cstdint>

// libyuv's "ARGB" is a 32-bit word stored little-endian: bytes B, G, R, A, which is GStreamer's
// BGRx with the last byte set to 255.

namespace {

BgrxPath PathOf(GstVideoFormat format)
{
    switch (format) {
    case GST_VIDEO_FORMAT_I420: return BgrxPath::I420;
    case GST_VIDEO_FORMAT_YV12: return BgrxPath::YV12;
    case GST_VIDEO_FORMAT_NV12: return BgrxPath::NV12;
    case GST_VIDEO_FORMAT_YUY2: return BgrxPath::YUY2;
    case GST_VIDEO_FORMAT_UYVY: return BgrxPath::UYVY;
    default: return BgrxPath::General;
    }
}

YuvMatrix MatrixOf(const GstVideoColorimetry& colorimetry)
{
    // A range that is neither 0..255 nor 16..235, such as an unknown one, gives None, so the frame
    // leaves the fast path instead of being converted with a guessed range.
    const bool full = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255;
    if (!full && colorimetry.range != GST_VIDEO_COLOR_RANGE_16_235)
        return YuvMatrix::None;
    // libyuv keeps its coefficients in 8 bits: in video range, BT.709's and BT.2020's blue
    // coefficient does not fit and saturated colours come out up to 20 levels off. BT.709 (HD
    // video) takes our own rows; BT.2020 the general converter.
    switch (colorimetry.matrix) {
    case GST_VIDEO_COLOR_MATRIX_BT601: return full ? YuvMatrix::Bt601Full : YuvMatrix::Bt601;
    case GST_VIDEO_COLOR_MATRIX_BT709: return full ? YuvMatrix::Bt709Full : YuvMatrix::Bt709;
    case GST_VIDEO_COLOR_MATRIX_BT2020: return full ? YuvMatrix::Bt2020Full : YuvMatrix::None;
    default: return YuvMatrix::None;
    }
}

// Null is a normal answer for Bt709: ConvertToBgrx must branch to our own rows before it treats
// null as a failure.
const libyuv::YuvConstants* ConstantsOf(YuvMatrix matrix)
{
    switch (matrix) {
    case YuvMatrix::Bt601: return &libyuv::kYuvI601Constants;
    case YuvMatrix::Bt601Full: return &libyuv::kYuvJPEGConstants;
    case YuvMatrix::Bt709Full: return &libyuv::kYuvF709Constants;
    case YuvMatrix::Bt2020Full: return &libyuv::kYuvV2020Constants;
    case YuvMatrix::Bt709:  // our own rows
    case YuvMatrix::None: break;
    }
    return nullptr;
}

const std::uint8_t* Plane(const GstVideoFrame& frame, int plane)
{
    return static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, plane));
}

int Stride(const GstVideoFrame& frame, int plane)
{
    return GST_VIDEO_FRAME_PLANE_STRIDE(&frame, plane);
}

// Planar frames by component (Y, U, V), whatever order their planes lie in.
const std::uint8_t* Component(const GstVideoFrame& frame, int component)
{
    // The component index goes through the format's description, so U is component 1 both in I420
    // (plane 1) and in YV12 (plane 2). This lets the two formats share one call.
    return static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_COMP_DATA(&frame, component));
}

int ComponentStride(const GstVideoFrame& frame, int component)
{
    return GST_VIDEO_FRAME_COMP_STRIDE(&frame, component);
}

// 4:2:0 in BT.709 video range, along our own rows. False for other paths.
bool ConvertVideoRangeBt709(BgrxPath path, const GstVideoFrame& in, std::uint8_t* bgrx, int bgrxStride)
{
    const int width = GST_VIDEO_FRAME_WIDTH(&in);
    const int height = GST_VIDEO_FRAME_HEIGHT(&in);
    switch (path) {
    case BgrxPath::I420:
    case BgrxPath::YV12:
        Bt709VideoRangeI420ToBgrx(Component(in, 0), ComponentStride(in, 0), Component(in, 1), ComponentStride(in, 1),
                                  Component(in, 2), ComponentStride(in, 2), bgrx, bgrxStride, width, height);
        return true;
    case BgrxPath::NV12:
        // Plane 1 of NV12 holds U and V interleaved, so it is passed whole, by plane and not by
        // component.
        Bt709VideoRangeNv12ToBgrx(Plane(in, 0), Stride(in, 0), Plane(in, 1), Stride(in, 1), bgrx, bgrxStride, width,
                                  height);
        return true;
    default:
        return false;
    }
}

}  // namespace

BgrxConversion PlanBgrxConversion(const GstVideoInfo& in)
{
    const BgrxPath path = PathOf(GST_VIDEO_INFO_FORMAT(&in));
    const YuvMatrix matrix = MatrixOf(in.colorimetry);
    // Chroma rows of interlaced 4:2:0 belong to separate fields, which these progressive row
    // converters would mix.
    if (path == BgrxPath::General || matrix == YuvMatrix::None || GST_VIDEO_INFO_IS_INTERLACED(&in))
        return {};
    // libyuv's packed 4:2:2 rows know BT.601 in video range only.
    if ((path == BgrxPath::YUY2 || path == BgrxPath::UYVY) && matrix != YuvMatrix::Bt601)
        return {};
    // NV12 in BT.709 at 16..235 yields {NV12, Bt709}; YUY2 with the same colours has already left
    // with the General plan.
    return {path, matrix};
}

bool ConvertToBgrx(const BgrxConversion& plan, const GstVideoFrame& in, GstVideoFrame& out)
{
    const int width = GST_VIDEO_FRAME_WIDTH(&in);
    const int height = GST_VIDEO_FRAME_HEIGHT(&in);
    const libyuv::YuvConstants* constants = ConstantsOf(plan.matrix);
    // The plan is derived again from the frame itself, so one kept from earlier caps is refused.
    // Equal sizes matter because width by height pixels are written into out.
    if (!plan.IsFast() || PlanBgrxConversion(in.info) != plan ||
        GST_VIDEO_FRAME_FORMAT(&out) != GST_VIDEO_FORMAT_BGRx || GST_VIDEO_FRAME_WIDTH(&out) != width ||
        GST_VIDEO_FRAME_HEIGHT(&out) != height)
        return false;
    auto* bgrx = static_cast<std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&out, 0));
    const int bgrxStride = Stride(out, 0);
    // This has to come before the null check below, as Bt709 has no libyuv constants.
    if (plan.matrix == YuvMatrix::Bt709)
        return ConvertVideoRangeBt709(plan.path, in, bgrx, bgrxStride);
    if (!constants)
        return false;
    // libyuv returns 0 on success; starting at -1 makes a path without a converter count as
    // failed.
    int failed = -1;
    switch (plan.path) {
    case BgrxPath::I420:
    case BgrxPath::YV12:
        failed = libyuv::I420ToARGBMatrix(Component(in, 0), ComponentStride(in, 0), Component(in, 1),
                                          ComponentStride(in, 1), Component(in, 2), ComponentStride(in, 2), bgrx,
                                          bgrxStride, constants, width, height);
        break;
    case BgrxPath::NV12:
        failed = libyuv::NV12ToARGBMatrix(Plane(in, 0), Stride(in, 0), Plane(in, 1), Stride(in, 1), bgrx,
                                          bgrxStride, constants, width, height);
        break;
    case BgrxPath::YUY2:
        // No constants are passed here or for UYVY: these calls have BT.601 video range built in,
        // the one matrix a plan pairs with them.
        failed = libyuv::YUY2ToARGB(Plane(in, 0), Stride(in, 0), bgrx, bgrxStride, width, height);
        break;
    case BgrxPath::UYVY:
        failed = libyuv::UYVYToARGB(Plane(in, 0), Stride(in, 0), bgrx, bgrxStride, width, height);
        break;
    case BgrxPath::General:
        break;
    }
    return failed == 0;
}
