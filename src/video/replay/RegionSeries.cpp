/*
 * Turns recorded frames into region readings, and readings into CSV text. ReadRegionSeries takes
 * the frames from the reader in order, reads the regions on each and hands both on; writing the
 * lines is left to the callback. Readings keep the order of the regions, so callers can match them
 * by index. Temperatures stay in kelvin until ValueText writes them.
 */
#include "RegionSeries.h"

#include "RecordingExport.h"

#include <cstdio>

namespace {

constexpr double kZeroCelsius = 273.15;

// No value gives an empty field. 300.15 K becomes "27.00" on the centikelvin scale and "27.0" on
// another temperature scale.
std::string ValueText(const ReadingValue& value, ReadingUnit unit, TemperatureScale scale)
{
    if (!value)
        return {};
    char text[32];
    if (unit == ReadingUnit::Signal)
        std::snprintf(text, sizeof text, "%.1f", *value);
    else
        std::snprintf(text, sizeof text, "%.*f", scale == TemperatureScale::CentiKelvin ? 2 : 1,
                      *value - kZeroCelsius);
    return text;
}

}  // namespace

std::vector<RegionReading> ReadRegions(const RecordedFrame& frame, const std::vector<MeasurementRegion>& regions,
                                       const std::optional<EmissivityCorrection>& given)
{
    // Chosen once for each frame, since the recorded facts can change from frame to frame but not
    // between regions.
    const EmissivityCorrection correction = ExportCorrection(frame, given);
    std::vector<RegionReading> readings;
    readings.reserve(regions.size());
    for (const MeasurementRegion& region : regions)
        readings.push_back(ReadRegion(frame.Plane(), region, frame.Scale(), correction));
    return readings;
}

std::string RegionSeriesHeader()
{
    return "frame,time_s,region,unit,minimum,maximum,average\n";
}

std::string RegionSeriesLines(const RecordedFrame& frame, const std::vector<RegionReading>& readings)
{
    std::string lines;
    char start[64];
    // The columns shared by all lines of the frame: frame 25 at 1,000,000,000 ns gives
    // "25,1.000,".
    std::snprintf(start, sizeof start, "%d,%.3f,", frame.index, static_cast<double>(frame.timeNs) / 1e9);
    for (const RegionReading& reading : readings) {
        lines += start + reading.label + (reading.unit == ReadingUnit::Kelvin ? ",C," : ",signal,");
        // Outside the frame, two commas stand for three empty values, so the line keeps its seven
        // columns.
        if (reading.inFrame)
            lines += ValueText(reading.minimum, reading.unit, frame.Scale()) + "," +
                     ValueText(reading.maximum, reading.unit, frame.Scale()) + "," +
                     ValueText(reading.average, reading.unit, frame.Scale());
        else
            lines += ",,";
        lines += '\n';
    }
    return lines;
}

bool ReadRegionSeries(RecordingReader& reader, int first, int last, const std::vector<MeasurementRegion>& regions,
                      const std::optional<EmissivityCorrection>& given,
                      const std::function<bool(const RecordedFrame&, const std::vector<RegionReading>&)>& each)
{
    return reader.ReadInOrder(first, last, [&](const RecordedFrame& frame) {
        return each(frame, ReadRegions(frame, regions, given));
    });
}
