#pragma once

// GLib headers use "signals" as a name, which Qt code defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/video/video.h>
#pragma pop_macro("signals")

// How a raw frame becomes BGRx (the video view's format) on the fast path: libyuv's SIMD rows
// for the formats decoders and cameras deliver, in the matrices and ranges libyuv knows, and our
// own rows for 4:2:0 HD video (BT.709 in video range, see VideoRangeBt709.h). Every other frame
// takes GStreamer's general converter (see FrameConversion).
enum class BgrxPath { General, I420, YV12, NV12, YUY2, UYVY };
// Bt709 is video range (our own rows); the others are libyuv's.
enum class YuvMatrix { None, Bt601, Bt601Full, Bt709, Bt709Full, Bt2020Full };

struct BgrxConversion {
    BgrxPath path = BgrxPath::General;
    YuvMatrix matrix = YuvMatrix::None;

    bool IsFast() const { return path != BgrxPath::General; }
    friend bool operator==(const BgrxConversion&, const BgrxConversion&) = default;
};

// The fast conversion of frames described by in into BGRx frames of the same size, or General
// when the fast path would not give what the general converter gives within a few levels
// (interlaced frames, other formats, matrices or ranges).
BgrxConversion PlanBgrxConversion(const GstVideoInfo& in);

// Converts in into out (BGRx, same size) along a fast plan. False for a General plan or frames
// that do not match it.
bool ConvertToBgrx(const BgrxConversion& plan, const GstVideoFrame& in, GstVideoFrame& out);
