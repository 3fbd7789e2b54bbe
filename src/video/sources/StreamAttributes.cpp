/*
 * Turns a video stream's size and frame rates into SDP attribute text and reads such text back
 * into checked numbers. Reading cuts a value at its separator and hands the pieces to ParseSide or
 * ParseFrameRate, which hold the range checks for the other parsers too. One bad piece makes the
 * whole result none, so a caller never gets half a size or half a range.
 */
#include "StreamAttributes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

std::string FormatRate(double rate)
{
    // "%g" keeps six significant digits and drops trailing zeros: 30.0 gives "30", 30000/1001
    // gives "29.97". Its longest output is well under 32 characters.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", rate);
    return buffer;
}

// The result points into the caller's text, so it lives no longer than that text. A '\r' is
// dropped at the end only, where a CRLF line ending leaves it.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Splits "a<sep>b" at the first separator; none without one.
std::optional<std::pair<std::string_view, std::string_view>> SplitOnce(std::string_view text,
                                                                        char separator)
{
    const auto at = text.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    // A separator in last place gives an empty second part, which the number parsers refuse.
    return std::make_pair(text.substr(0, at), text.substr(at + 1));
}

std::optional<VideoSize> MakeSize(std::string_view width, std::string_view height)
{
    const auto w = ParseSide(width);
    const auto h = ParseSide(height);
    if (!w || !h)
        return std::nullopt;
    return VideoSize{*w, *h};
}

}  // namespace

std::vector<StreamAttribute> DescribeVideoStream(int width, int height, double lowestRate,
                                                 double highestRate)
{
    return {
        {std::string(kDimensionsAttribute), std::to_string(width) + "," + std::to_string(height)},
        {std::string(kFrameRateAttribute), FormatRate(highestRate)},
        {std::string(kFrameRateRangeAttribute), FormatRate(lowestRate) + "-" + FormatRate(highestRate)},
    };
}

std::optional<int> ParseSide(std::string_view value)
{
    value = Trim(value);
    int side = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), side);
    // from_chars stops at the first character it cannot use, so the end is checked too: "640x"
    // would otherwise pass as 640.
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    if (side <= 0 || side > kLargestVideoSide)
        return std::nullopt;
    return side;
}

std::optional<VideoSize> ParseDimensions(std::string_view value)
{
    // Only the first comma splits: "640,480,2" leaves "480,2" as the height, which ParseSide
    // refuses.
    const auto parts = SplitOnce(value, ',');
    if (!parts)
        return std::nullopt;
    return MakeSize(parts->first, parts->second);
}

std::optional<VideoSize> ParseFrameSize(std::string_view value)
{
    // Trimmed first, so that a leading space is not taken for the separator. "96 640-480" splits
    // into "96", which is not used, and "640-480".
    const auto payloadAndSize = SplitOnce(Trim(value), ' ');
    if (!payloadAndSize)
        return std::nullopt;
    const auto parts = SplitOnce(Trim(payloadAndSize->second), '-');
    if (!parts)
        return std::nullopt;
    return MakeSize(parts->first, parts->second);
}

std::optional<double> ParseFrameRate(std::string_view value)
{
    value = Trim(value);
    double rate = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rate);
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    // from_chars also reads "nan" and "inf". A NaN would slip through both comparisons, hence the
    // isfinite test.
    if (!std::isfinite(rate) || rate <= 0 || rate > kHighestStreamRate)
        return std::nullopt;
    return rate;
}

std::optional<RateRange> ParseFrameRateRange(std::string_view value)
{
    const auto parts = SplitOnce(value, '-');
    if (!parts)
        return std::nullopt;
    const auto lowest = ParseFrameRate(parts->first);
    const auto highest = ParseFrameRate(parts->second);
    // Equal ends are accepted: "30-30" is a fixed rate.
    if (!lowest || !highest || *lowest > *highest)
        return std::nullopt;
    return RateRange{*lowest, *highest};
}
