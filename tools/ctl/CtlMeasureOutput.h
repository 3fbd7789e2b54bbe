#pragma once

#include "RegionReading.h"

#include <QDateTime>

#include <cstdint>
#include <string>
#include <vector>

// What vexo-ctl measure prints for one frame: readable lines (the values as the window writes
// them), or one JSON object for scripts:
//   {"time":"2026-03-01T14:05:09.123+01:00","frame":1,"unit":"celsius","emissivity":1,
//    "reflectedCelsius":20,"regions":[{"label":"Sp1","kind":"spot","x":10,"y":20,"value":21.5},
//    {"label":"Bx1","kind":"box","min":..,"max":..,"average":..,"coldest":[x,y],"hottest":[x,y]},
//    {"label":"Li1","kind":"line",... as a box ...,"profile":[..]}]}
// Temperatures in degrees Celsius to 0.01, signal counts as they are ("unit":"signal"); a value
// below range is null, a region outside the frame has "inFrame":false and no values.
//
// Threading: plain functions.
struct MeasuredFrame {
    QDateTime time;
    std::uint64_t number = 0;  // from 1
    std::vector<RegionReading> readings;
};

std::string MeasureText(const MeasuredFrame& frame, TemperatureScale scale);
std::string MeasureJsonLine(const MeasuredFrame& frame, TemperatureScale scale, const EmissivityCorrection& correction);
