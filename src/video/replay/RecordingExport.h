#pragma once

#include "EmissivityCorrection.h"
#include "RecordingReader.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Frames of a recording written as files other tools read:
//   tiff16     16-bit grey TIFF of the counts as recorded. ImageDescription holds the recording's
//              facts as "key=value" lines (see RecordingFacts.h) plus "frame" and "time-ns";
//              DateTime the capture time (UTC), Make the maker, Model the camera's product name.
//              Temperature in kelvin = count x the "scale" (0.1 K or 0.01 K per count from 0 K).
//   tiff-float 32-bit float grey TIFF of object temperatures in degrees Celsius after the emissivity
//              correction (NaN where the correction has no answer); the plain signal as counts
//              when the recording carries no temperatures. Same descriptive tags.
//   csv        one matrix per frame: a row of the frame per line, values separated by commas, in
//              degrees Celsius (corrected, with the table's decimals), empty where below range;
//              counts for the plain signal.
//   png16      the player's 16-bit snapshot PNG (counts, scale and parameters in text chunks).
// Every file is written under a temporary name in its folder and renamed once complete: a
// failed export leaves no partial file. Files are not flushed to the disk one by one (that took
// longer than writing them): after a crash of the whole system the latest may be missing.
//
// Threading: plain functions.
enum class ExportFormat { Tiff16, TiffFloat, Csv, Png16 };

std::optional<ExportFormat> ExportFormatFromName(std::string_view name);
// "tiff", "tiff", "csv", "png".
const char* ExportExtension(ExportFormat format);
// "frame-000042.tiff".
std::string ExportFileName(int frameIndex, ExportFormat format);

// The correction an export applies: the one given, else the one recorded, else none.
EmissivityCorrection ExportCorrection(const RecordedFrame& frame, const std::optional<EmissivityCorrection>& given);

// The temperature in degrees Celsius of each pixel (row after row), corrected; NaN below range.
// Counts as they are for the plain signal.
std::vector<float> FrameValues(const RecordedFrame& frame, const EmissivityCorrection& correction);

// The CSV text of a frame (see above).
std::string FrameCsv(const RecordedFrame& frame, const EmissivityCorrection& correction);

// The text the TIFF files describe a frame with.
std::string FrameDescription(const RecordedFrame& frame, const EmissivityCorrection& correction);

// Writes frame to path in format. Empty on success, else the reason.
std::string ExportFrame(const RecordedFrame& frame, ExportFormat format, const EmissivityCorrection& correction,
                        const std::string& path);
