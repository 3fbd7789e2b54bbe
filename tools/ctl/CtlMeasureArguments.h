#pragma once

#include "MeasurementRegion.h"

#include <optional>
#include <string>
#include <vector>

// The command line of vexo-ctl measure, after the video options (--format, --rtsp-port) are
// taken: ADDRESS and the regions (--spot X,Y, --spot-mean X,Y for the 3x3 mean, --box X,Y,W,H,
// --line X1,Y1,X2,Y2, each repeatable, labelled in the order given), the correction
// (--emissivity 0.10..1.00, --reflected in degrees Celsius), how long (--seconds N or --frames N;
// neither: until interrupted) and --json.
//
// Threading: plain value and function.
struct MeasureArguments {
    std::string address;
    std::vector<MeasurementRegion> regions;
    EmissivityCorrection correction;
    bool correctionGiven = false;  // --emissivity or --reflected on the command line
    int seconds = 0;               // 0: not limited
    int frames = 0;                // 0: not limited
    bool json = false;
    bool help = false;             // --help: nothing else matters
};

// The arguments, or (error set) none on a bad command line. Without regionsRequired a command line
// without regions is accepted (vexo-ctl export: regions are optional there).
std::optional<MeasureArguments> ParseMeasureArguments(const std::vector<std::string>& words, std::string& error,
                                                      bool regionsRequired = true);
