#pragma once

#include "MeasurementRegion.h"

#include <optional>
#include <string>
#include <vector>

// What a measurement region reads on one frame of counts, in the units the operator sees: the
// object temperature in kelvin, after the emissivity correction, when the stream carries
// temperatures (the camera's temperature table is active); the plain signal count otherwise, as
// the pointer reading does. The window and vexo-ctl measure both read regions through ReadRegion,
// straight from the 16-bit counts of the frame (never from the coloured picture).
//
// The average is the mean of the pixels' values. With an emissivity below 1 every pixel is
// corrected before the mean is taken (the correction is not linear: correcting the mean count
// instead would read up to a kelvin off over a box with a hot corner near the reflected
// temperature); a region with any pixel below range then has its average below range too.
// Minimum and maximum are corrected once: the correction keeps the order of temperatures.
//
// Threading: plain functions and value types.

// One value: kelvin (object temperature) or signal count. None: "below range", the emissivity
// correction has no real answer for this pixel (see EmissivityCorrection.h).
using ReadingValue = std::optional<double>;

enum class ReadingUnit { Kelvin, Signal };

struct RegionReading {
    std::string label;
    RegionKind kind = RegionKind::Spot;
    ReadingUnit unit = ReadingUnit::Signal;
    bool inFrame = false;  // false: no pixel of the region lies in the frame; no values
    // A spot: all three its value. A box or line: over its pixels.
    ReadingValue minimum;
    ReadingValue maximum;
    ReadingValue average;
    FramePoint coldest;  // where the minimum and maximum lie (a spot: its pixel)
    FramePoint hottest;
    std::vector<FramePoint> profilePixels;  // a line: its pixels inside the frame, in order
    std::vector<ReadingValue> profile;      // a line: their values
};

// The value of a count (a mean count too) in scale, corrected; the count itself for the plain
// signal (no correction: the signal carries no temperature to correct).
ReadingValue ValueOfCount(double count, TemperatureScale scale, const EmissivityCorrection& correction);

// What region reads on plane, whose counts are in scale; the region's own correction, if it has
// one, else the global one.
RegionReading ReadRegion(const CountPlane& plane, const MeasurementRegion& region, TemperatureScale scale,
                         const EmissivityCorrection& global);

// The text of a value: "36.57 °C" (as the pointer reading writes temperatures), "Signal 1234"
// (one decimal for a mean that is not whole), or "below range".
std::string ReadingText(const ReadingValue& value, ReadingUnit unit, TemperatureScale scale, bool fahrenheit);
