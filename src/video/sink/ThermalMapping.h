#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The pure logic of the thermal view: how 16-bit counts of an IR raw frame become screen colours
// (a gain that follows the scene, a palette), where the frame's hottest and coldest points lie,
// and what temperature a count stands for.
//
// Temperatures: when the camera's temperature table is active, a count is read as kelvin from
// 0 K in steps of the table's resolution (0.1 K for format 0, 0.01 K for format 1). The maker
// documents no more than the two resolutions; counting from absolute zero is our assumption,
// and the one the simulator follows.
//
// Threading: plain functions and value types; no shared state.

enum class ThermalPalette : std::int32_t { WhiteHot = 0, BlackHot = 1, Iron = 2, Rainbow = 3 };
inline constexpr int kThermalPaletteCount = 4;
// "White hot", "Black hot", "Iron", "Rainbow".
const char* ThermalPaletteName(ThermalPalette palette);
// 256 colours from cold to hot, each 0xFFRRGGBB (BGRx in memory on little-endian machines).
std::array<std::uint32_t, 256> PaletteColours(ThermalPalette palette);

enum class GainMode : std::int32_t { Linear = 0, Equalised = 1 };

// The counts mapped to the coldest and the hottest colour.
struct GainRange {
    double low = 0;
    double high = 0;
};

// Counts of one 16-bit frame in a 65536-bin histogram. stride in bytes.
using CountHistogram = std::vector<std::uint32_t>;
void FillHistogram(CountHistogram& histogram, const std::uint16_t* data, int width, int height, int stride);

// The counts at the lowFraction and highFraction points of the histogram (1% and 99% by default),
// so that a few stray pixels do not set the range. A flat frame gives a range one count wide.
GainRange PercentileRange(const CountHistogram& histogram, double lowFraction = 0.01, double highFraction = 0.99);

// The range shown after current arrives when previous was shown: moved by weight towards
// current, so the picture does not flicker as the scene's extremes come and go. Without a
// previous range, current itself.
GainRange SmoothRange(const std::optional<GainRange>& previous, const GainRange& current, double weight = 0.15);

// A table from count to screen colour: linear between range.low and range.high (clamped), or
// histogram-equalised inside the range.
void BuildCountTable(std::vector<std::uint32_t>& table, GainMode mode, const GainRange& range,
                     const CountHistogram& histogram, const std::array<std::uint32_t, 256>& palette);

// The coldest and hottest pixels of a frame (the first of equal ones, in reading order).
struct FramePoint {
    int x = 0;
    int y = 0;
    std::uint16_t count = 0;
};
struct FrameExtremes {
    FramePoint coldest;
    FramePoint hottest;
};
std::optional<FrameExtremes> FindExtremes(const std::uint16_t* data, int width, int height, int stride);

// What the counts of the stream mean: a plain signal, or kelvin in steps of 0.1 K or 0.01 K.
enum class TemperatureScale : std::int32_t { Signal = 0, DeciKelvin = 1, CentiKelvin = 2 };
// The scale the camera reports: table active (".tlut.active" non-zero) and its format
// (".tlut.format": 0 = 0.1 K, 1 = 0.01 K). Anything else, or no answer, is the plain signal.
TemperatureScale ScaleFromCamera(std::optional<std::int32_t> active, std::optional<std::int32_t> format);
// Kelvin of a count in scale; none for the plain signal.
std::optional<double> CountToKelvin(std::uint16_t count, TemperatureScale scale);
// The count that stands for kelvin in scale (rounded, clamped to 16 bits); 0 for the plain signal.
std::uint16_t KelvinToCount(double kelvin, TemperatureScale scale);
// "36.60 °C" or "97.88 °F" (two decimals for 0.01 K, one for 0.1 K).
std::string TemperatureText(double kelvin, TemperatureScale scale, bool fahrenheit);
// The text of a count: its temperature in scale, or "Signal <count>".
std::string CountText(std::uint16_t count, TemperatureScale scale, bool fahrenheit);
// "K per count from 0 K" description of scale recorded with 16-bit snapshots ("signal" for none).
std::string ScaleDescription(TemperatureScale scale);

// The frame pixel under a point of a view the frame is shown in, in proportion (LetterboxRect);
// none on the bars, outside the view or without a frame.
std::optional<FramePoint> PixelUnder(int viewX, int viewY, int viewWidth, int viewHeight, int frameWidth,
                                     int frameHeight);
