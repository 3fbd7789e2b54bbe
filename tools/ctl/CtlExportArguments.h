#pragma once

#include "CtlMeasureArguments.h"
#include "RecordingExport.h"

#include <optional>
#include <string>
#include <vector>

// The command line of vexo-ctl export: FILE, --to DIR, --format tiff16|tiff-float|csv|png16, at
// most one of --frames A-B (frame numbers from 0, both included) and --time S-E (seconds from
// the first frame, decimals allowed), and the options of vexo-ctl measure that fit a recording:
// --emissivity, --reflected and the regions (--spot, --spot-mean, --box, --line; with regions
// the export is one CSV of their readings over time, so --format must be csv).
//
// Threading: plain value and function.
struct ExportArguments {
    std::string file;
    std::string folder;
    ExportFormat format = ExportFormat::Tiff16;
    std::optional<std::pair<int, int>> frames;
    std::optional<std::pair<double, double>> seconds;
    std::vector<MeasurementRegion> regions;
    std::optional<EmissivityCorrection> correction;  // given on the command line
    bool help = false;
};

std::optional<ExportArguments> ParseExportArguments(const std::vector<std::string>& words, std::string& error);
