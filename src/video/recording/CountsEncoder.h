#pragma once

#include <gst/gst.h>

// How an IR raw recording compresses its 16-bit counts: FFV1, lossless, set up for reading back.
//
// - Every frame a key frame (GOP of 1). FFV1 carries its coder's adapted state from one frame to
//   the next until the next key frame, so with the encoder's default GOP of 12 a seek decodes up
//   to 11 frames before the one wanted (about 13 ms each at 640 x 480): a step back took up to
//   150 ms. Now a seek decodes one frame, a damaged frame spoils no other, and frames can be
//   decoded apart from each other. The cost: files about 0.3% larger, the same encoding time.
// - FFV1 version 3 with 4 slices (and their CRCs): the decoder spreads each frame's slices over
//   the processor's cores. libav chooses this already for 16-bit grey; it is written down here so
//   that files do not depend on the library's choice.
// Files written before (GOP of 12) read as they always did; the reader needs nothing of this.
//
// Threading: plain functions.
inline constexpr const char* kCountsEncoderFactory = "avenc_ffv1";

// Sets up an element made from kCountsEncoderFactory.
inline void ConfigureCountsEncoder(GstElement* encoder)
{
    g_object_set(encoder, "gop-size", 1, "slices", 4, nullptr);
}
