#pragma once

#include <cstdint>

// BT.709 YCbCr in video range (16-235, the matrix decoders assume for HD video from 720 lines
// up) to BGRx, computed here rather than by libyuv: libyuv's SIMD rows keep their chroma
// factors in 8 bits, where BT.709's blue factor in video range (2.112) does not fit, and
// saturated blues come out up to 20 levels off. Each chroma sample of 4:2:0 covers the 2x2
// pixels it belongs to (odd sizes: the last column and row have a sample of their own).
// The fourth byte of every output pixel is 255.
//
// Thirty-two pixels at a time with AVX2 where the machine has it, sixteen with SSE2 (every x86-64
// machine has it), the rest one by one.
//
// Threading: plain functions, any thread.

// Planar 4:2:0 (I420, and YV12 passed by component).
void Bt709VideoRangeI420ToBgrx(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                               const std::uint8_t* v, int vStride, std::uint8_t* bgrx, int bgrxStride, int width,
                               int height);

// Semi-planar 4:2:0 (NV12: U and V interleaved in one plane).
void Bt709VideoRangeNv12ToBgrx(const std::uint8_t* y, int yStride, const std::uint8_t* uv, int uvStride,
                               std::uint8_t* bgrx, int bgrxStride, int width, int height);
