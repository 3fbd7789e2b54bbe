/*
 * Turns the counts under a spot, box or line into the values an operator sees. ReadRegion picks
 * the correction, builds one CountReader from it and visits the shape; BoxCounts and LineCountsOf
 * gather the counts, and the reader converts them. Where the conversion is linear the average
 * comes from the mean count, else the pixels are converted one by one and ValueMean averages them.
 */
#include "RegionReading.h"

#include "Overloaded.h"

#include <cmath>
#include <cstdio>

namespace {

// Counts into values: the scale's step, then the correction.
class CountReader {
public:
    // The kelvin of one count serves as the step for all counts; no step means a plain signal, and
    // Unit, IsLinear and the conversion all follow from that.
    CountReader(TemperatureScale scale, const EmissivityCorrection& correction)
        : step_(CountToKelvin(1, scale)), corrector_(correction)
    {
    }
    ReadingUnit Unit() const { return step_ ? ReadingUnit::Kelvin : ReadingUnit::Signal; }
    // The value of the mean count is the mean of the values.
    bool IsLinear() const { return !step_ || corrector_.IsIdentity(); }
    ReadingValue operator()(double count) const
    {
        if (!step_)
            return count;
        // There is no offset: with a step of 0.04, count 7500 is 300 K before the correction.
        return corrector_(count * *step_);
    }

private:
    std::optional<double> step_;  // kelvin per count (none: the plain signal)
    KelvinCorrector corrector_;
};

// The mean of the values of counts; none as soon as one has no value.
class ValueMean {
public:
    explicit ValueMean(const CountReader& reader) : reader_(reader) {}
    void AddCount(double count) { AddValue(reader_(count)); }
    void AddValue(const ReadingValue& value)
    {
        // One pixel without a value leaves the whole mean without one; skipping it would pass off
        // the mean of the other pixels as that of the region.
        belowRange_ = belowRange_ || !value;
        if (value)
            sum_ += *value;
        ++pixels_;
    }
    ReadingValue Result() const
    {
        if (belowRange_ || pixels_ == 0)
            return std::nullopt;
        return sum_ / pixels_;
    }

private:
    // Held by reference, so the reader must outlive this object.
    const CountReader& reader_;
    double sum_ = 0;
    int pixels_ = 0;
    bool belowRange_ = false;
};

// Expects statistics of at least one pixel and leaves the average to the caller.
void ReadExtremes(RegionReading& reading, const CountStatistics& statistics, const CountReader& reader)
{
    reading.inFrame = true;
    reading.coldest = statistics.coldest;
    reading.hottest = statistics.hottest;
    reading.minimum = reader(statistics.coldest.count);
    reading.maximum = reader(statistics.hottest.count);
}

// The mean value over the pixels of box.
ReadingValue BoxAverage(const CountPlane& plane, const BoxRegion& box, const CountStatistics& statistics,
                        const CountReader& reader)
{
    // Saves a second walk over the pixels: with a step of 0.04, counts 100 and 300 are 4 K and 12
    // K, and their mean count 200 gives the same 8 K.
    if (reader.IsLinear())
        return reader(statistics.mean);
    ValueMean mean(reader);
    ForEachCountIn(plane, BoundsInFrame(plane, box), [&](std::uint16_t count) { mean.AddCount(count); });
    return mean.Result();
}

}  // namespace

ReadingValue ValueOfCount(double count, TemperatureScale scale, const EmissivityCorrection& correction)
{
    return CountReader(scale, correction)(count);
}

RegionReading ReadRegion(const CountPlane& plane, const MeasurementRegion& region, TemperatureScale scale,
                         const EmissivityCorrection& global)
{
    const CountReader reader(scale, region.correction ? *region.correction : global);
    RegionReading reading;
    reading.label = region.label;
    reading.kind = region.Kind();
    reading.unit = reader.Unit();
    std::visit(Overloaded{
                   [&](const SpotRegion& spot) {
                       // The spot's own pixel decides: with it outside the frame nothing is read,
                       // even if some of its 3x3 neighbours lie inside. The early return leaves
                       // inFrame false and the values empty.
                       if (plane.IsEmpty() || !plane.Contains(spot.x, spot.y))
                           return;
                       const BoxRegion box = SpotBox(spot);
                       // Dereferenced below without a test: the spot's pixel is in the frame and
                       // SpotBox covers it, so there is at least one pixel to count.
                       const auto statistics = BoxCounts(plane, box);
                       reading.inFrame = true;
                       reading.minimum = reading.maximum = reading.average =
                           BoxAverage(plane, box, *statistics, reader);
                       // For a 3x3 spot this is the rounded mean, not the count at its pixel:
                       // 1200.5 is stored as 1201. The value itself is not read from this rounded
                       // count.
                       const auto count = static_cast<std::uint16_t>(std::lround(statistics->mean));
                       reading.coldest = reading.hottest = {spot.x, spot.y, count};
                   },
                   [&](const BoxRegion& box) {
                       if (const auto statistics = BoxCounts(plane, box)) {
                           ReadExtremes(reading, *statistics, reader);
                           reading.average = BoxAverage(plane, box, *statistics, reader);
                       }
                   },
                   [&](const LineRegion& line) {
                       auto counts = LineCountsOf(plane, line);
                       if (!counts)
                           return;
                       ReadExtremes(reading, counts->statistics, reader);
                       reading.profile.reserve(counts->profile.size());
                       ValueMean mean(reader);
                       for (const FramePoint& point : counts->profile) {
                           reading.profile.push_back(reader(point.count));
                           // Reuses the value just stored, so a pixel is converted once for both
                           // the profile and the mean.
                           mean.AddValue(reading.profile.back());
                       }
                       reading.average = reader.IsLinear() ? reader(counts->statistics.mean) : mean.Result();
                       // Moved out last, because the loop above still walks these pixels.
                       reading.profilePixels = std::move(counts->profile);
                   },
               },
               region.shape);
    return reading;
}

std::string ReadingText(const ReadingValue& value, ReadingUnit unit, TemperatureScale scale, bool fahrenheit)
{
    if (!value)
        return "below range";
    if (unit == ReadingUnit::Kelvin)
        return TemperatureText(*value, scale, fahrenheit);
    char text[48];
    // The test is for an exactly whole value: 1234 gives "Signal 1234", while 1234.02 gives
    // "Signal 1234.0".
    std::snprintf(text, sizeof text, *value == std::floor(*value) ? "Signal %.0f" : "Signal %.1f", *value);
    return text;
}
