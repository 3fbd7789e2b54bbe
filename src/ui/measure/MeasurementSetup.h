#pragma once

#include "AlarmCommandRunner.h"
#include "AlarmMonitor.h"
#include "Isotherm.h"
#include "MeasurementRegion.h"
#include "ThermalMapping.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <vector>

class QSettings;

// What an alarm does when it fires, besides its mark on the region and in the status bar.
struct AlarmActions {
    bool snapshot = true;
    int recordSeconds = 0;      // 0: no recording
    bool recordLocal = false;   // a local camera records too (its graph is rebuilt for it)
    AlarmCommand command;       // empty: none
};

struct AlarmSetup {
    AlarmRule rule;
    AlarmActions actions;
};

// A fixed span of the colour scale, in the unit the operator gave it: kelvin when the stream
// carried temperatures, else signal counts. It applies while the stream's unit is the same.
struct FixedSpan {
    double low = 0;
    double high = 0;
    bool kelvin = true;
};

// The span as counts of a stream in scale; none when the span's unit is not the stream's.
std::optional<GainRange> SpanCounts(const FixedSpan& span, TemperatureScale scale);

// Everything the operator set up for measuring on one camera, kept per camera (its identity, see
// CameraIdentity) in the settings group "measurement", one JSON text a camera:
//   {"regions":[{"label":"Bx1","kind":"box","x":..,"y":..,"width":..,"height":..,
//                "emissivity":0.95,"reflected":293.15,                 (own correction, optional)
//                "alarm":{"condition":"maximum-above","threshold":310.0,"hysteresis":1.0,
//                         "dwellMs":0,"snapshot":true,"recordSeconds":0,"recordLocal":false,
//                         "program":"/usr/bin/logger","arguments":["hot"]}}, ...],
//    "spotMean":false, "emissivity":1.0, "reflected":293.15,
//    "isotherm":{"band":"above","lower":..,"upper":..},
//    "span":{"low":..,"high":..,"unit":"kelvin"|"signal"}}
// Temperatures in kelvin, signal bounds in counts. A spot: "x","y","mean3x3"; a line:
// "x1","y1","x2","y2". Entries that do not parse are left out.
//
// Threading: plain value types and functions; the settings on the user-interface thread.
struct MeasurementSetup {
    std::vector<MeasurementRegion> regions;
    std::map<std::string, AlarmSetup> alarms;  // by region label
    bool spotMean = false;
    EmissivityCorrection correction;
    std::optional<Isotherm> isotherm;
    std::optional<FixedSpan> span;
};

QByteArray SetupToJson(const MeasurementSetup& setup);
MeasurementSetup SetupFromJson(const QByteArray& json);

inline constexpr const char* kMeasurementGroup = "measurement";
// The settings key of a camera identity inside the group (the identity percent-encoded, so that
// a device path's slashes make no subgroups).
QString SetupKey(const std::string& identity);
void SaveSetup(QSettings& store, const std::string& identity, const MeasurementSetup& setup);
// An empty setup for a camera never set up.
MeasurementSetup LoadSetup(QSettings& store, const std::string& identity);
