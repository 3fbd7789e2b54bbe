#pragma once

#include "MeasurementRegion.h"
#include "RecordingReader.h"
#include "RegionReading.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Measurement regions read over a recording, frame after frame: each region's minimum, maximum
// and average on every frame (what the window plots over time), and their CSV. A frame is read
// with the facts recorded with it (its scale, its correction unless one is given), so a change
// of the camera's temperature table during the recording is followed.
//
// CSV: the header "frame,time_s,region,unit,minimum,maximum,average", then one line per frame
// and region; unit "C" (degrees Celsius, object temperature) or "signal" (counts); a value the
// correction has no answer for, or a region outside the frame, is left empty.
//
// Threading: plain functions; the reader is used by one thread.

// What each region reads on frame.
std::vector<RegionReading> ReadRegions(const RecordedFrame& frame, const std::vector<MeasurementRegion>& regions,
                                       const std::optional<EmissivityCorrection>& given);

std::string RegionSeriesHeader();
// The CSV lines of one frame's readings.
std::string RegionSeriesLines(const RecordedFrame& frame, const std::vector<RegionReading>& readings);

// Reads frames first..last (inclusive, in order on all cores: RecordingReader::ReadInOrder) and
// calls each(frame, readings) for every one; false when a frame cannot be read (the calls made so
// far stand) or each returns false (cancelled).
bool ReadRegionSeries(RecordingReader& reader, int first, int last, const std::vector<MeasurementRegion>& regions,
                      const std::optional<EmissivityCorrection>& given,
                      const std::function<bool(const RecordedFrame&, const std::vector<RegionReading>&)>& each);
