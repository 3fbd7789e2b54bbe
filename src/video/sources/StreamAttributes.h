#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The SDP attributes by which a camera's RTSP service describes each video media beyond what its
// payload format says. The camera simulator writes them and the network stream source reads
// them, so both sides share these definitions.
//   a=x-dimensions:<width>,<height>
//   a=framerate:<highest rate>                 (RFC 4566)
//   a=x-framerate-range:<lowest>-<highest>
inline constexpr std::string_view kDimensionsAttribute = "x-dimensions";
inline constexpr std::string_view kFrameRateAttribute = "framerate";
inline constexpr std::string_view kFrameRateRangeAttribute = "x-framerate-range";

// Limits beyond which a described size or rate is not believed (and a size would make absurd
// buffers).
inline constexpr int kLargestVideoSide = 16384;
inline constexpr double kHighestStreamRate = 1000.0;

struct StreamAttribute {
    std::string name;
    std::string value;
};

std::vector<StreamAttribute> DescribeVideoStream(int width, int height, double lowestRate,
                                                 double highestRate);

struct VideoSize {
    int width = 0;
    int height = 0;
};
struct RateRange {
    double lowest = 0;
    double highest = 0;
};

// Each parser gives none for a value that is malformed or out of the believable range.
std::optional<VideoSize> ParseDimensions(std::string_view value);       // "640,480"
std::optional<VideoSize> ParseFrameSize(std::string_view value);        // "96 640-480"
std::optional<double> ParseFrameRate(std::string_view value);           // "30" or "29.97"
std::optional<RateRange> ParseFrameRateRange(std::string_view value);   // "7.5-30"
std::optional<int> ParseSide(std::string_view value);                   // "640"
