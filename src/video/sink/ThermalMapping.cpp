/*
 * Holds the arithmetic between 16-bit counts and what is shown: colours, gain ranges, extremes,
 * temperatures and the pixel under a point of the view. For the picture, FillHistogram counts the
 * levels, PercentileRange picks the span to show, SmoothRange eases it from the previous one, and
 * BuildCountTable turns it into one colour per possible count, so mapping a pixel is a single
 * lookup. The functions keep no state; the histogram, table and previous range belong to the
 * caller.
 */
#include "ThermalMapping.h"

#include "PictureArea.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

struct ColourStop {
    double at;  // 0..1
    int red, green, blue;
};

std::uint32_t Rgb(int red, int green, int blue)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
           static_cast<std::uint32_t>(blue);
}

template <std::size_t N>
std::array<std::uint32_t, 256> Interpolated(const ColourStop (&stops)[N])
{
    std::array<std::uint32_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double at = i / 255.0;
        // Finds the pair of stops around the position; the stops must ascend and number at least
        // two. Entry 51 of kIron lies at 0.2, between 0.15 and 0.35, so t is 0.25 and the colour
        // is red 56, green 0, blue 108.
        std::size_t k = 1;
        while (k + 1 < N && stops[k].at < at)
            ++k;
        const ColourStop& a = stops[k - 1];
        const ColourStop& b = stops[k];
        const double t = b.at > a.at ? std::clamp((at - a.at) / (b.at - a.at), 0.0, 1.0) : 0.0;
        auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
        table[static_cast<std::size_t>(i)] = Rgb(mix(a.red, b.red), mix(a.green, b.green), mix(a.blue, b.blue));
    }
    return table;
}

// The "iron" (ironbow) scale of thermal imagers: black through indigo, purple, red and orange to
// yellow and white.
constexpr ColourStop kIron[] = {{0.0, 0, 0, 0},       {0.15, 32, 0, 96},    {0.35, 128, 0, 144},
                                {0.55, 208, 48, 48},  {0.75, 248, 144, 0},  {0.9, 255, 216, 40},
                                {1.0, 255, 255, 240}};
// Blue through cyan, green and yellow to red.
constexpr ColourStop kRainbow[] = {{0.0, 0, 0, 128},   {0.2, 0, 0, 255},   {0.4, 0, 255, 255},
                                   {0.6, 0, 255, 0},   {0.8, 255, 255, 0}, {1.0, 255, 0, 0}};
constexpr ColourStop kWhiteHot[] = {{0.0, 0, 0, 0}, {1.0, 255, 255, 255}};
constexpr ColourStop kBlackHot[] = {{0.0, 255, 255, 255}, {1.0, 0, 0, 0}};

constexpr double kZeroCelsius = 273.15;

double StepOf(TemperatureScale scale)
{
    return scale == TemperatureScale::DeciKelvin ? 0.1 : scale == TemperatureScale::CentiKelvin ? 0.01 : 0.0;
}

}  // namespace

const char* ThermalPaletteName(ThermalPalette palette)
{
    switch (palette) {
    case ThermalPalette::WhiteHot: return "White hot";
    case ThermalPalette::BlackHot: return "Black hot";
    case ThermalPalette::Iron: return "Iron";
    case ThermalPalette::Rainbow: return "Rainbow";
    }
    return "White hot";
}

std::array<std::uint32_t, 256> PaletteColours(ThermalPalette palette)
{
    switch (palette) {
    case ThermalPalette::BlackHot: return Interpolated(kBlackHot);
    case ThermalPalette::Iron: return Interpolated(kIron);
    case ThermalPalette::Rainbow: return Interpolated(kRainbow);
    case ThermalPalette::WhiteHot: break;
    }
    return Interpolated(kWhiteHot);
}

void FillHistogram(CountHistogram& histogram, const std::uint16_t* data, int width, int height, int stride)
{
    // One slot for each 16-bit value, so a pixel indexes it without a bounds check. Assigning
    // clears the last frame's counts and reuses the vector's memory.
    histogram.assign(65536, 0);
    for (int y = 0; y < height; ++y) {
        // The stride is in bytes and may include padding, so rows are stepped on a byte pointer.
        const auto* row = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(data) +
                                                                 static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x)
            ++histogram[row[x]];
    }
}

// Leaves out a share of the pixels at each end, so that a few extreme ones don't flatten the
// contrast of the rest. With 1000 pixels and fractions 0.01 and 0.99, both ranks are 10: the
// eleventh pixel from either end sets the limit. The result always spans at least 1, as later
// divisions need.
GainRange PercentileRange(const CountHistogram& histogram, double lowFraction, double highFraction)
{
    std::uint64_t total = 0;
    for (std::uint32_t n : histogram)
        total += n;
    if (total == 0)
        return {0, 1};
    // The lowest count with more than lowFraction of the pixels at or below it, and the highest
    // with more than 1 - highFraction at or above it.
    const auto lowRank = static_cast<std::uint64_t>(std::floor(lowFraction * static_cast<double>(total)));
    const auto highRank = static_cast<std::uint64_t>(std::floor((1.0 - highFraction) * static_cast<double>(total)));
    std::size_t low = 0;
    for (std::uint64_t seen = 0; low < histogram.size(); ++low) {
        seen += histogram[low];
        if (seen > lowRank)
            break;
    }
    std::size_t high = histogram.size() - 1;
    for (std::uint64_t seen = 0;; --high) {
        // The loop has no condition of its own: the test for 0 has to come before the decrement,
        // or the unsigned index would wrap round.
        seen += histogram[high];
        if (seen > highRank || high == 0)
            break;
    }
    // A flat scene ends here: if all pixels hold 3000, the range is 3000 to 3001.
    if (high <= low)
        return {static_cast<double>(low), static_cast<double>(low) + 1};
    return {static_cast<double>(low), static_cast<double>(high)};
}

// Moves each limit by weight towards the current range, which keeps brightness from jumping
// between frames: a low of 1000 heading for 1200 with weight 0.25 becomes 1050. Weight 1 follows
// at once, 0 stays put. With no previous range the current one is taken as it is.
GainRange SmoothRange(const std::optional<GainRange>& previous, const GainRange& current, double weight)
{
    if (!previous)
        return current;
    GainRange next{previous->low + (current.low - previous->low) * weight,
                   previous->high + (current.high - previous->high) * weight};
    if (next.high - next.low < 1)
        next.high = next.low + 1;
    return next;
}

// Fills a colour for all 65536 counts. Linear gain spreads the palette evenly over the range;
// equalised gain spreads it by how many pixels lie at or below a count, so crowded levels get more
// of the colours.
void BuildCountTable(std::vector<std::uint32_t>& table, GainMode mode, const GainRange& range,
                     const CountHistogram& histogram, const std::array<std::uint32_t, 256>& palette)
{
    table.resize(65536);
    const double span = std::max(range.high - range.low, 1.0);
    // Only whole counts inside the range take part in equalising, so fractional limits are rounded
    // inwards. If none remain, or the histogram has not been filled, the linear way below is used.
    const auto first = static_cast<std::size_t>(std::clamp(std::ceil(range.low), 0.0, 65535.0));
    const auto last = static_cast<std::size_t>(std::clamp(std::floor(range.high), 0.0, 65535.0));
    if (mode == GainMode::Equalised && histogram.size() == 65536 && first <= last) {
        std::uint64_t inside = 0;
        for (std::size_t c = first; c <= last; ++c)
            inside += histogram[c];
        // Counts outside the range take the palette's end colours, as the clamp does in the linear
        // way.
        std::fill(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(first), palette.front());
        std::fill(table.begin() + static_cast<std::ptrdiff_t>(last) + 1, table.end(), palette.back());
        std::uint64_t below = 0;
        for (std::size_t c = first; c <= last; ++c) {
            // The middle of the count's own share, so that a single level sits mid-scale.
            const double rank = inside ? (static_cast<double>(below) + histogram[c] / 2.0) / static_cast<double>(inside)
                                       : static_cast<double>(c - first) / std::max<double>(1.0, static_cast<double>(last - first));
            table[c] = palette[static_cast<std::size_t>(std::clamp(std::lround(rank * 255.0), 0L, 255L))];
            below += histogram[c];
        }
        return;
    }
    for (std::size_t c = 0; c < table.size(); ++c) {
        // In a range of 1000 to 2000, count 1500 lies at 0.5 and takes colour 128.
        const double at = (static_cast<double>(c) - range.low) / span;
        table[c] = palette[static_cast<std::size_t>(std::clamp(std::lround(at * 255.0), 0L, 255L))];
    }
}

std::optional<FrameExtremes> FindExtremes(const std::uint16_t* data, int width, int height, int stride)
{
    if (!data || width <= 0 || height <= 0)
        return std::nullopt;
    // Both start at the first pixel and give way only to a strictly lower or higher count, so
    // among equals the first in row order stays, and a flat frame has both at 0, 0.
    FrameExtremes found{{0, 0, data[0]}, {0, 0, data[0]}};
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(data) +
                                                                 static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            if (row[x] < found.coldest.count)
                found.coldest = {x, y, row[x]};
            if (row[x] > found.hottest.count)
                found.hottest = {x, y, row[x]};
        }
    }
    return found;
}

// Anything not clearly known to be a temperature stays Signal, including a missing or zero active
// and an unknown format, so no temperatures are shown for plain counts.
TemperatureScale ScaleFromCamera(std::optional<std::int32_t> active, std::optional<std::int32_t> format)
{
    if (!active || *active == 0 || !format)
        return TemperatureScale::Signal;
    if (*format == 0)
        return TemperatureScale::DeciKelvin;
    if (*format == 1)
        return TemperatureScale::CentiKelvin;
    return TemperatureScale::Signal;
}

std::optional<double> CountToKelvin(std::uint16_t count, TemperatureScale scale)
{
    if (scale == TemperatureScale::Signal)
        return std::nullopt;
    return count * StepOf(scale);
}

std::uint16_t KelvinToCount(double kelvin, TemperatureScale scale)
{
    // There is no count for a temperature here, and 0 cannot be told from a real result, so
    // callers have to look at the scale first.
    if (scale == TemperatureScale::Signal)
        return 0;
    const double perKelvin = scale == TemperatureScale::DeciKelvin ? 10.0 : 100.0;
    // Rounds to the nearest count and stops at the ends: 300 K is 3000 or 30000 by scale, and
    // CentiKelvin tops out at 655.35 K.
    return static_cast<std::uint16_t>(std::clamp(std::lround(kelvin * perKelvin), 0L, 65535L));
}

std::string TemperatureText(double kelvin, TemperatureScale scale, bool fahrenheit)
{
    const double celsius = kelvin - kZeroCelsius;
    const double value = fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius;
    char text[48];
    // The decimals follow the scale's step, two for CentiKelvin and otherwise one: 309.72 K reads
    // 36.57 in Celsius and 97.83 in Fahrenheit.
    std::snprintf(text, sizeof text, scale == TemperatureScale::CentiKelvin ? "%.2f \u00B0%c" : "%.1f \u00B0%c",
                  value, fahrenheit ? 'F' : 'C');
    return text;
}

std::string CountText(std::uint16_t count, TemperatureScale scale, bool fahrenheit)
{
    if (std::optional<double> kelvin = CountToKelvin(count, scale))
        return TemperatureText(*kelvin, scale, fahrenheit);
    return "Signal " + std::to_string(count);
}

std::string ScaleDescription(TemperatureScale scale)
{
    switch (scale) {
    case TemperatureScale::DeciKelvin: return "0.1 K per count from 0 K";
    case TemperatureScale::CentiKelvin: return "0.01 K per count from 0 K";
    case TemperatureScale::Signal: break;
    }
    return "signal";
}

std::optional<FramePoint> PixelUnder(int viewX, int viewY, int viewWidth, int viewHeight, int frameWidth,
                                     int frameHeight)
{
    if (frameWidth <= 0 || frameHeight <= 0)
        return std::nullopt;
    // The picture may be shown with bars around it, so the point is first made relative to the
    // picture. Points on the bars have no pixel.
    const PixelRect picture = LetterboxRect(frameWidth, frameHeight, viewWidth, viewHeight);
    const int x = viewX - picture.x;
    const int y = viewY - picture.y;
    // An empty picture must be turned away here, as its size is the divisor below.
    if (picture.width <= 0 || picture.height <= 0 || x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return std::nullopt;
    const auto scaled = [](int at, int shown, int frame) {
        // Multiplies in 64 bits before dividing, so large views cannot overflow: column 1279 of
        // 1280 shown falls on pixel 639 of 640.
        return std::clamp(static_cast<int>(static_cast<std::int64_t>(at) * frame / shown), 0, frame - 1);
    };
    // The count stays 0, since only sizes are known here; the caller has to look it up in the
    // frame.
    return FramePoint{scaled(x, picture.width, frameWidth), scaled(y, picture.height, frameHeight), 0};
}
