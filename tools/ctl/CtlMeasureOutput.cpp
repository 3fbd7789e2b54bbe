/*
 * Formats one measured frame either as readable lines or as one JSON object. MeasureText and
 * MeasureJsonLine both go through the frame's readings in order and leave each region to a helper,
 * RegionText or JsonRegion. Both helpers treat a region outside the frame first, then a spot, then
 * the shapes with extremes. Nothing is printed here; the caller gets a string that ends with a
 * newline.
 */
#include "CtlMeasureOutput.h"

#include "AlarmLog.h"
#include "RegionStatistics.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

constexpr double kZeroCelsius = 273.15;

const char* KindName(RegionKind kind)
{
    switch (kind) {
    case RegionKind::Spot: return "spot";
    case RegionKind::Box: return "box";
    case RegionKind::Line: return "line";
    }
    // Reached only for a value outside the enumeration; the switch names each kind without a
    // default.
    return "spot";
}

QJsonValue JsonValue(const ReadingValue& value, ReadingUnit unit)
{
    if (!value)
        return QJsonValue::Null;
    // Kelvin becomes Celsius here, while other units pass unchanged. A value of 294.654 K gives
    // 21.504 and is rounded to 21.5.
    const double shown = unit == ReadingUnit::Kelvin ? *value - kZeroCelsius : *value;
    return std::round(shown * 100) / 100;
}

QJsonArray JsonPixel(const FramePoint& point)
{
    return {point.x, point.y};
}

QJsonObject JsonRegion(const RegionReading& reading)
{
    QJsonObject object{{"label", QString::fromStdString(reading.label)}, {"kind", KindName(reading.kind)}};
    // Returns before any value is added, so scripts must test for inFrame before reading others;
    // the key is absent when the region is inside.
    if (!reading.inFrame) {
        object.insert("inFrame", false);
        return object;
    }
    // A spot has one value, taken from the average, and its position is read from the hottest
    // point.
    if (reading.kind == RegionKind::Spot) {
        object.insert("x", reading.hottest.x);
        object.insert("y", reading.hottest.y);
        object.insert("value", JsonValue(reading.average, reading.unit));
        return object;
    }
    object.insert("min", JsonValue(reading.minimum, reading.unit));
    object.insert("max", JsonValue(reading.maximum, reading.unit));
    object.insert("average", JsonValue(reading.average, reading.unit));
    object.insert("coldest", JsonPixel(reading.coldest));
    object.insert("hottest", JsonPixel(reading.hottest));
    if (reading.kind == RegionKind::Line) {
        QJsonArray profile;
        // A pixel without a value is appended as null and not skipped, so an index in the array
        // keeps matching its place on the line.
        for (const ReadingValue& value : reading.profile)
            profile.append(JsonValue(value, reading.unit));
        object.insert("profile", profile);
    }
    return object;
}

std::string RegionText(const RegionReading& reading, TemperatureScale scale)
{
    std::string line = "  " + reading.label + "  ";
    if (!reading.inFrame)
        return line + "outside the frame\n";
    // Binds the unit and scale of this reading, so the calls below differ only in the value.
    const auto text = [&](const ReadingValue& value) { return ReadingText(value, reading.unit, scale, false); };
    const auto at = [](const FramePoint& point) { return " at " + std::to_string(point.x) + "," + std::to_string(point.y); };
    if (reading.kind == RegionKind::Spot)
        return line + text(reading.average) + at(reading.hottest) + "\n";
    line += "min " + text(reading.minimum) + at(reading.coldest) + "  max " + text(reading.maximum) + at(reading.hottest) +
            "  average " + text(reading.average);
    // Only the length of the profile is shown here; the single values are in the JSON form.
    if (reading.kind == RegionKind::Line)
        line += "  (" + std::to_string(reading.profile.size()) + " pixels)";
    return line + "\n";
}

}  // namespace

std::string MeasureText(const MeasuredFrame& frame, TemperatureScale scale)
{
    std::string text = frame.time.toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() + " frame " +
                       std::to_string(frame.number) + "\n";
    for (const RegionReading& reading : frame.readings)
        text += RegionText(reading, scale);
    return text;
}

std::string MeasureJsonLine(const MeasuredFrame& frame, TemperatureScale scale, const EmissivityCorrection& correction)
{
    QJsonArray regions;
    for (const RegionReading& reading : frame.readings)
        regions.append(JsonRegion(reading));
    // QJsonObject keeps its keys sorted by name, not in the order written here, so readers should
    // look them up by name.
    QJsonObject line{{"time", LocalTimeText(frame.time)},
                     {"frame", static_cast<qint64>(frame.number)},
                     {"unit", scale == TemperatureScale::Signal ? "signal" : "celsius"},
                     {"regions", regions}};
    // Signal counts carry no temperature, so the correction is left out instead of being shown as
    // if it had been applied.
    if (scale != TemperatureScale::Signal) {
        line.insert("emissivity", correction.emissivity);
        // Back from kelvin, 293.15 to 20; the rounding removes what the floating-point subtraction
        // leaves behind.
        line.insert("reflectedCelsius", std::round((correction.reflectedKelvin - kZeroCelsius) * 100) / 100);
    }
    // The compact form contains no line breaks, so each frame is exactly one line and a script can
    // read line by line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString() + "\n";
}
