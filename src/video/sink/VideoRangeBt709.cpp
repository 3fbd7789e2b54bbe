/*
 * Converts 8-bit video-range 4:2:0 pictures to BGRx, one row at a time. The two entry points
 * differ only in how they locate chroma, which a small accessor type hides from the shared row
 * templates. Within a row the work passes from the widest vector loop the machine supports to
 * narrower ones, each returning the first pixel it left undone, and the fixed-point Pixel finishes
 * the tail. The vector loops and Pixel carry separate sets of constants for the same matrix, so a
 * change of coefficients must touch both.
 */
#include "VideoRangeBt709.h"

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// BT.709 (Kr 0.2126, Kb 0.0722) from video range:
//   R = 1.164384 (Y - 16) + 1.792741 (V - 128)
//   G = 1.164384 (Y - 16) - 0.213249 (U - 128) - 0.532909 (V - 128)
//   B = 1.164384 (Y - 16) + 2.112402 (U - 128)

// One pixel in 16-bit fixed point (the rows' tails and machines without SSE2).
constexpr int kShift = 16;
// The factors are scaled by 2^16 and rounded, as in 1.164384 * 65536 = 76309.07. The largest sums
// stay near 36 million, far inside a 32-bit int.
constexpr int kLuma = 76309;    // 1.164384
constexpr int kRedV = 117489;   // 1.792741
constexpr int kGreenU = 13975;  // 0.213249
constexpr int kGreenV = 34925;  // 0.532909
constexpr int kBlueU = 138438;  // 2.112402
// Half a unit, added once to the luma term that the three channels share, so the shift in Level
// rounds to nearest instead of down.
constexpr int kRounding = 1 << (kShift - 1);

int Level(int fixed)
{
    // Clamping comes after the shift because legal input can leave the range: Y 81 with V 240
    // gives a red of 276, which becomes 255.
    return std::clamp(fixed >> kShift, 0, 255);
}

std::uint32_t Pixel(int y, int u, int v)
{
    u -= 128;
    v -= 128;
    // Black, Y 16 with neutral chroma, leaves only the rounding term and shifts to 0. White, Y
    // 235, gives 219 * 76309 + 32768 = 16744439, which shifts to 255.
    const int luma = (y - 16) * kLuma + kRounding;
    return 0xff000000u | static_cast<std::uint32_t>(Level(luma + kRedV * v) << 16) |
           static_cast<std::uint32_t>(Level(luma - kGreenU * u - kGreenV * v) << 8) |
           static_cast<std::uint32_t>(Level(luma + kBlueU * u));
}

// Where a row's chroma samples lie: planar (I420) or interleaved (NV12).
struct PlanarChroma {
    const std::uint8_t* u;
    const std::uint8_t* v;
    int U(int sample) const { return u[sample]; }
    int V(int sample) const { return v[sample]; }
};
struct InterleavedChroma {
    const std::uint8_t* uv;
    // U comes first in each pair: sample 3 is bytes 6 and 7.
    int U(int sample) const { return uv[2 * sample]; }
    int V(int sample) const { return uv[2 * sample + 1]; }
};

#if defined(__SSE2__)
// Sixteen pixels at a time in 16-bit lanes with 6 fraction bits. Products come from the high
// half of 16x16-bit multiplications (operands shifted up 8 bits, factors times 2^14); the
// additions saturate, which the final clamp to 0-255 makes harmless.
constexpr short kLumaHigh = 19077;       // 1.164384 * 64 * 256 / 65536 * 256, for Y << 8 unsigned
// Leaving 32 in place adds half of the 64 that the final shift divides by. Y 16 gives 1192 - 1160
// = 32, which shifts to 0; Y 235 gives 17512 - 1160 = 16352, which shifts to 255.
constexpr short kLumaOffset = 1192 - 32; // 16 * 1.164384 * 64, less the rounding of the final shift
constexpr short kRedVHigh = 29372;       // 1.792741 * 2^14
constexpr short kGreenUHigh = 3494;      // 0.213249 * 2^14
constexpr short kGreenVHigh = 8731;      // 0.532909 * 2^14
// The whole factor would be 34610, too large for a signed 16-bit lane, hence the split.
constexpr short kBlueUHigh = 18226;      // (2.112402 - 1) * 2^14; the 1 is added as U << 6

// Eight chroma samples from sample on, as 16-bit lanes less 128.
void LoadChroma(const PlanarChroma& chroma, int sample, __m128i& u, __m128i& v)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bias = _mm_set1_epi16(128);
    // The 64-bit load reads exactly the eight samples needed, so the last block does not run past
    // the chroma row.
    u = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(chroma.u + sample)), zero), bias);
    v = _mm_sub_epi16(
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(chroma.v + sample)), zero), bias);
}

void LoadChroma(const InterleavedChroma& chroma, int sample, __m128i& u, __m128i& v)
{
    const __m128i both = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma.uv + 2 * sample));
    const __m128i bias = _mm_set1_epi16(128);
    // In a little-endian 16-bit lane U is the low byte and V the high one, so a mask and a shift
    // separate them without shuffling.
    u = _mm_sub_epi16(_mm_and_si128(both, _mm_set1_epi16(0x00ff)), bias);
    v = _mm_sub_epi16(_mm_srli_epi16(both, 8), bias);
}

// B, G or R of sixteen pixels from their luma terms and the chroma term of their eight samples.
__m128i Channel(__m128i lumaLow, __m128i lumaHigh, __m128i chroma)
{
    // Unpacking chroma with itself doubles each sample, giving both pixels of a pair the same
    // colour. The saturating add matters: Y 255 with U 255 sums to 17842 + 17169 = 35011, which
    // would wrap to a negative value and turn full blue into 0.
    const __m128i low = _mm_srai_epi16(_mm_adds_epi16(lumaLow, _mm_unpacklo_epi16(chroma, chroma)), 6);
    const __m128i high = _mm_srai_epi16(_mm_adds_epi16(lumaHigh, _mm_unpackhi_epi16(chroma, chroma)), 6);
    // The unsigned pack is the clamp to 0-255: negative lanes become 0 and larger ones 255.
    return _mm_packus_epi16(low, high);
}

// Starts at x and returns the first pixel not converted. x must be even, so that a block begins on
// a chroma pair; only whole blocks are taken, so nothing beyond width is read or written.
template <typename Chroma>
int Row16(const std::uint8_t* y, const Chroma& chroma, std::uint8_t* out, int x, int width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xff));
    const __m128i lumaFactor = _mm_set1_epi16(kLumaHigh);
    const __m128i lumaOffset = _mm_set1_epi16(kLumaOffset);
    for (; x + 16 <= width; x += 16) {
        __m128i u;
        __m128i v;
        LoadChroma(chroma, x / 2, u, v);
        // Samples less 128 lie in -128 to 127, so shifted up 8 bits they still just fit a signed
        // lane.
        const __m128i u8 = _mm_slli_epi16(u, 8);
        const __m128i v8 = _mm_slli_epi16(v, 8);
        const __m128i blue = _mm_adds_epi16(_mm_slli_epi16(u, 6), _mm_mulhi_epi16(u8, _mm_set1_epi16(kBlueUHigh)));
        const __m128i green = _mm_sub_epi16(zero, _mm_add_epi16(_mm_mulhi_epi16(u8, _mm_set1_epi16(kGreenUHigh)),
                                                                _mm_mulhi_epi16(v8, _mm_set1_epi16(kGreenVHigh))));
        const __m128i red = _mm_mulhi_epi16(v8, _mm_set1_epi16(kRedVHigh));

        const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + x));
        // Unpacking with zero first puts Y in the high byte, which is Y << 8. From Y 128 on that
        // exceeds the signed range, hence the unsigned multiplication here, unlike for chroma.
        const __m128i lumaLow = _mm_sub_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, luma), lumaFactor), lumaOffset);
        const __m128i lumaHigh = _mm_sub_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(zero, luma), lumaFactor), lumaOffset);

        const __m128i b = Channel(lumaLow, lumaHigh, blue);
        const __m128i g = Channel(lumaLow, lumaHigh, green);
        const __m128i r = Channel(lumaLow, lumaHigh, red);
        // Bytes pair up as B,G and R,0xff; interleaving those pairs as 16-bit units then yields
        // B,G,R,0xff for each pixel.
        const __m128i bgLow = _mm_unpacklo_epi8(b, g);
        const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
        const __m128i raLow = _mm_unpacklo_epi8(r, opaque);
        const __m128i raHigh = _mm_unpackhi_epi8(r, opaque);
        auto* target = reinterpret_cast<__m128i*>(out + 4 * x);
        _mm_storeu_si128(target, _mm_unpacklo_epi16(bgLow, raLow));
        _mm_storeu_si128(target + 1, _mm_unpackhi_epi16(bgLow, raLow));
        _mm_storeu_si128(target + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
        _mm_storeu_si128(target + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
    }
    return x;
}

// The same thirty-two pixels at a time on machines with AVX2. Its unpacks work within each
// 128-bit half, so the luma and chroma halves pair up as they do above, and the four BGRx
// vectors come out as pixels 0-3|16-19, 4-7|20-23, 8-11|24-27, 12-15|28-31 until put in order.
__attribute__((target("avx2"))) void LoadChroma32(const PlanarChroma& chroma, int sample, __m256i& u, __m256i& v)
{
    const __m256i bias = _mm256_set1_epi16(128);
    // The widening keeps samples in order across the halves, 0-7 then 8-15, which the pairing in
    // Channel32 relies on.
    u = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma.u + sample))), bias);
    v = _mm256_sub_epi16(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(chroma.v + sample))), bias);
}

__attribute__((target("avx2"))) void LoadChroma32(const InterleavedChroma& chroma, int sample, __m256i& u, __m256i& v)
{
    const __m256i both = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chroma.uv + 2 * sample));
    const __m256i bias = _mm256_set1_epi16(128);
    u = _mm256_sub_epi16(_mm256_and_si256(both, _mm256_set1_epi16(0x00ff)), bias);
    v = _mm256_sub_epi16(_mm256_srli_epi16(both, 8), bias);
}

// Low luma holds pixels 0-7|16-23 and the doubled low chroma samples 0-3|8-11, so they match. The
// pack also works by halves and thereby restores plain order, 0-15|16-31.
__attribute__((target("avx2"))) __m256i Channel32(__m256i lumaLow, __m256i lumaHigh, __m256i chroma)
{
    const __m256i low = _mm256_srai_epi16(_mm256_adds_epi16(lumaLow, _mm256_unpacklo_epi16(chroma, chroma)), 6);
    const __m256i high = _mm256_srai_epi16(_mm256_adds_epi16(lumaHigh, _mm256_unpackhi_epi16(chroma, chroma)), 6);
    return _mm256_packus_epi16(low, high);
}

// The target attribute allows AVX2 instructions in this function alone, so it may run only after
// HasAvx2 has said yes.
template <typename Chroma>
__attribute__((target("avx2"))) int Row32(const std::uint8_t* y, const Chroma& chroma, std::uint8_t* out, int width)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i opaque = _mm256_set1_epi8(static_cast<char>(0xff));
    const __m256i lumaFactor = _mm256_set1_epi16(kLumaHigh);
    const __m256i lumaOffset = _mm256_set1_epi16(kLumaOffset);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        __m256i u;
        __m256i v;
        LoadChroma32(chroma, x / 2, u, v);
        const __m256i u8 = _mm256_slli_epi16(u, 8);
        const __m256i v8 = _mm256_slli_epi16(v, 8);
        const __m256i blue =
            _mm256_adds_epi16(_mm256_slli_epi16(u, 6), _mm256_mulhi_epi16(u8, _mm256_set1_epi16(kBlueUHigh)));
        const __m256i green =
            _mm256_sub_epi16(zero, _mm256_add_epi16(_mm256_mulhi_epi16(u8, _mm256_set1_epi16(kGreenUHigh)),
                                                    _mm256_mulhi_epi16(v8, _mm256_set1_epi16(kGreenVHigh))));
        const __m256i red = _mm256_mulhi_epi16(v8, _mm256_set1_epi16(kRedVHigh));

        const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + x));
        const __m256i lumaLow =
            _mm256_sub_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, luma), lumaFactor), lumaOffset);
        const __m256i lumaHigh =
            _mm256_sub_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, luma), lumaFactor), lumaOffset);

        const __m256i b = Channel32(lumaLow, lumaHigh, blue);
        const __m256i g = Channel32(lumaLow, lumaHigh, green);
        const __m256i r = Channel32(lumaLow, lumaHigh, red);
        const __m256i bgLow = _mm256_unpacklo_epi8(b, g);
        const __m256i bgHigh = _mm256_unpackhi_epi8(b, g);
        const __m256i raLow = _mm256_unpacklo_epi8(r, opaque);
        const __m256i raHigh = _mm256_unpackhi_epi8(r, opaque);
        const __m256i p0 = _mm256_unpacklo_epi16(bgLow, raLow);    // 0-3 | 16-19
        const __m256i p1 = _mm256_unpackhi_epi16(bgLow, raLow);    // 4-7 | 20-23
        const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, raHigh);  // 8-11 | 24-27
        const __m256i p3 = _mm256_unpackhi_epi16(bgHigh, raHigh);  // 12-15 | 28-31
        auto* target = reinterpret_cast<__m256i*>(out + 4 * x);
        // 0x20 joins the low halves of two vectors and 0x31 the high halves, so the four stores
        // write pixels 0-7, 8-15, 16-23 and 24-31.
        _mm256_storeu_si256(target, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(target + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(target + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(target + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
    return x;
}

bool HasAvx2()
{
    // The processor is asked once, on the first call; a local static is initialised once even when
    // several threads convert.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

template <typename Chroma>
int RowSimd(const std::uint8_t* y, const Chroma& chroma, std::uint8_t* out, int width)
{
    // For width 50 with AVX2, Row32 converts pixels 0-31, Row16 32-47, and Row is left with 48 and
    // 49.
    const int x = HasAvx2() ? Row32(y, chroma, out, width) : 0;
    return Row16(y, chroma, out, x, width);
}
#else
template <typename Chroma>
int RowSimd(const std::uint8_t*, const Chroma&, std::uint8_t*, int)
{
    // Nothing converted, so Row takes the whole width through Pixel.
    return 0;
}
#endif

// Pixel writes whole 32-bit words, which match the vector loops' byte order on little-endian
// machines. The two can differ by a level, as the vector loops drop fractions earlier: Y 38 with U
// 127 gives blue 24 here and 23 there. With an odd width the last pixel has a chroma sample to
// itself, so a row needs (width + 1) / 2 of them.
template <typename Chroma>
void Row(const std::uint8_t* y, const Chroma& chroma, std::uint8_t* out, int width)
{
    auto* pixels = reinterpret_cast<std::uint32_t*>(out);
    for (int x = RowSimd(y, chroma, out, width); x < width; ++x)
        pixels[x] = Pixel(y[x], chroma.U(x / 2), chroma.V(x / 2));
}

}  // namespace

void Bt709VideoRangeI420ToBgrx(const std::uint8_t* y, int yStride, const std::uint8_t* u, int uStride,
                               const std::uint8_t* v, int vStride, std::uint8_t* bgrx, int bgrxStride, int width,
                               int height)
{
    for (int row = 0; row < height; ++row) {
        // Two luma rows share a chroma row: rows 6 and 7 both use row 3. An odd height needs
        // (height + 1) / 2 chroma rows.
        const std::ptrdiff_t chromaRow = row / 2;
        Row(y + static_cast<std::ptrdiff_t>(row) * yStride, PlanarChroma{u + chromaRow * uStride, v + chromaRow * vStride},
            bgrx + static_cast<std::ptrdiff_t>(row) * bgrxStride, width);
    }
}

void Bt709VideoRangeNv12ToBgrx(const std::uint8_t* y, int yStride, const std::uint8_t* uv, int uvStride,
                               std::uint8_t* bgrx, int bgrxStride, int width, int height)
{
    // The cast to ptrdiff_t comes before the multiplication, so row offsets are computed in
    // pointer width rather than int. An odd width still needs a full last pair: width 5 reads six
    // chroma bytes.
    for (int row = 0; row < height; ++row)
        Row(y + static_cast<std::ptrdiff_t>(row) * yStride,
            InterleavedChroma{uv + static_cast<std::ptrdiff_t>(row / 2) * uvStride},
            bgrx + static_cast<std::ptrdiff_t>(row) * bgrxStride, width);
}
