/*
 * Converts 4:2:0 video-range BT.709 frames to BGRx in integer arithmetic. For each pair of luma
 * rows, the shared chroma row is first expanded into per-pixel red, green and blue terms, then
 * LumaRow adds the luma term and packs the pixels. The I420 and NV12 entry points differ just in
 * how they fetch U and V.
 */
#include "VideoRangeBt709.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// BT.709 (Kr 0.2126, Kb 0.0722) from video range, in 16-bit fixed point:
//   R = 1.164384 (Y - 16) + 1.792741 (V - 128)
//   G = 1.164384 (Y - 16) - 0.213249 (U - 128) - 0.532909 (V - 128)
//   B = 1.164384 (Y - 16) + 2.112402 (U - 128)
constexpr int kShift = 16;
// Each factor is the decimal beside it times 65536, rounded: 1.164384 * 65536 = 76309.07.
constexpr int kLuma = 76309;       // 1.164384
constexpr int kRedV = 117489;      // 1.792741
constexpr int kGreenU = 13975;     // 0.213249
constexpr int kGreenV = 34925;     // 0.532909
constexpr int kBlueU = 138438;     // 2.112402
// Half a unit of the result, so that the right shift rounds to nearest instead of down.
constexpr int kRounding = 1 << (kShift - 1);

// The chroma contributions of one row of chroma samples, each repeated for the two pixels it
// covers, so that the pixel loop below runs over plain arrays (and the compiler vectorises it).
struct ChromaRow {
    std::vector<int> red, green, blue;

    void Resize(int width)
    {
        // One spare element for odd widths: at width 5 there are 3 samples, and the last one
        // writes indexes 4 and 5.
        const auto size = static_cast<std::size_t>(width + 1);
        red.resize(size);
        green.resize(size);
        blue.resize(size);
    }
    void Set(int sample, int u, int v)
    {
        u -= 128;
        v -= 128;
        // The rounding is added here, once per chroma sample, so the pixel loop needs no extra
        // addition for it.
        const int r = kRedV * v + kRounding;
        const int g = kRounding - kGreenU * u - kGreenV * v;
        const int b = kBlueU * u + kRounding;
        const auto at = static_cast<std::size_t>(2 * sample);
        red[at] = red[at + 1] = r;
        green[at] = green[at + 1] = g;
        blue[at] = blue[at + 1] = b;
    }
};

ChromaRow& Scratch(int width)
{
    // One set of arrays per thread, kept between frames to save allocations. Old values remain in
    // it, so Set must fill a row before it is read.
    thread_local ChromaRow row;
    row.Resize(width);
    return row;
}

int Level(int fixed)
{
    // Clamping is needed because valid input can leave the range. Y 63, U 102, V 240 gives red
    // (3586523 + 13191536) >> 16 = 256, cut to 255; green comes to 1 and blue to 0.
    return std::clamp(fixed >> kShift, 0, 255);
}

// Compiled twice, for AVX2 and for the baseline processor; the version that fits the machine is
// chosen at run time.
__attribute__((target_clones("avx2", "default"))) void LumaRow(const std::uint8_t* y, const int* red,
                                                                  const int* green, const int* blue,
                                                                  std::uint32_t* out, int width)
{
    for (int x = 0; x < width; ++x) {
        const int luma = (y[x] - 16) * kLuma;
        // The word is 0xffRRGGBB, which lies in memory as B, G, R, 0xff on a little-endian
        // machine.
        out[x] = 0xff000000u | static_cast<std::uint32_t>(Level(luma + red[x]) << 16) |
                 static_cast<std::uint32_t>(Level(luma + green[x]) << 8) |
                 static_cast<std::uint32_t>(Level(luma + blue[x]));
    }
}

// Converts the one or two luma rows that share the chroma row already in chroma.
void RowPair(const std::uint8_t* y, int yStride, const ChromaRow& chroma, std::uint8_t* bgrx, int bgrxStride,
             int width, int rows)
{
    for (int r = 0; r < rows; ++r)
        LumaRow(y + static_cast<std::ptrdiff_t>(r) * yStride, chroma.red.data(), chroma.green.data(),
                chroma.blue.data(), reinterpret_cast<std::uint32_t*>(bgrx + static_cast<std::ptrdiff_t>(r) * bgrxStride),
                width);
}

}  // namespace

void Bt709VideoRangeI420ToBgrx(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                               const std::uint8_t* v, int vStride, std::uint8_t* bgrx, int bgrxStride, int width,
                               int height)
{
    ChromaRow& chroma = Scratch(width);
    const int samples = (width + 1) / 2;
    for (int row = 0; row < height; row += 2) {
        const std::ptrdiff_t chromaRow = row / 2;
        const std::uint8_t* uRow = u + chromaRow * uStride;
        const std::uint8_t* vRow = v + chromaRow * vStride;
        for (int s = 0; s < samples; ++s)
            chroma.Set(s, uRow[s], vRow[s]);
        // With an odd height the last chroma row covers one luma row: at height 5 the calls
        // convert 2, 2 and 1 rows.
        RowPair(y + static_cast<std::ptrdiff_t>(row) * yStride, yStride, chroma,
                bgrx + static_cast<std::ptrdiff_t>(row) * bgrxStride, bgrxStride, width, std::min(2, height - row));
    }
}

void Bt709VideoRangeNv12ToBgrx(const std::uint8_t* y, int yStride, const std::uint8_t* uv, int uvStride,
                               std::uint8_t* bgrx, int bgrxStride, int width, int height)
{
    ChromaRow& chroma = Scratch(width);
    const int samples = (width + 1) / 2;
    for (int row = 0; row < height; row += 2) {
        const std::uint8_t* uvRow = uv + static_cast<std::ptrdiff_t>(row / 2) * uvStride;
        // NV12 interleaves the samples, U before V, so sample s starts at byte 2 * s.
        for (int s = 0; s < samples; ++s)
            chroma.Set(s, uvRow[2 * s], uvRow[2 * s + 1]);
        RowPair(y + static_cast<std::ptrdiff_t>(row) * yStride, yStride, chroma,
                bgrx + static_cast<std::ptrdiff_t>(row) * bgrxStride, bgrxStride, width, std::min(2, height - row));
    }
}
