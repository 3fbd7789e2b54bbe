// The format catalogue of CVMR_Capture: naming, applying and the frame rates of the source's
// formats, all through the source's stream configuration.

#include "CVMR_CapturePrivate.h"

#include "FormatNames.h"
#include "FrameRates.h"

#include <cstdlib>
#include <limits>

namespace {

// Answer of GetFrameRate when the source gives no usable interval.
constexpr double kFallbackFrameRate = 60.0;

// A bitmap height is negative when the rows run top down, so -240 becomes 240. The smallest 32-bit
// value has no positive counterpart and std::abs would overflow on it; it becomes the largest
// value instead.
std::int32_t AbsoluteHeight(std::int32_t height)
{
    if (height == std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::max();
    return std::abs(height);
}

}  // namespace

// Lists the format names, applies the wanted format and reads back what the source then uses. An
// index of -1 asks for the default; an index outside the list applies nothing, so the source keeps
// its format and selectedFormat_ stays 0.
VideoResult CVMR_Capture::EnumerateFormats(std::int32_t formatIndex)
{
    IStreamConfig* config = FindStreamConfig();
    if (!config)
        return kVideoNoInterface;
    std::int32_t count = 0;
    std::int32_t capsBlockSize = 0;
    if (VideoResult result = config->GetNumberOfCapabilities(count, capsBlockSize); Failed(result))
        return result;
    d_->formatNames_.clear();

    // With a different block size the capabilities are not read: the names stay empty and only the
    // current format is taken over.
    if (capsBlockSize == kVideoCapsBlockSize) {
        d_->selectedFormat_ = 0;
        const MediaSubtype ownVideo = MediaSubtype::FromFourCC("F7M3");
        for (std::int32_t i = 0; i < count; ++i) {
            Capability capability;
            if (Failed(config->GetStreamCaps(i, capability)))
                continue;
            // By default the camera's own full video format wins (the last one listed).
            if (capability.subtype == ownVideo && formatIndex == -1) {
                config->SetFormat(capability);
                d_->selectedFormat_ = i;
            }
            if (const auto name = FormatDisplayName(capability)) {
                // Names stay at the index of their capability, which is also the index callers
                // pass in. If capability 1 has no name but 2 has, the list grows to three entries
                // and entry 1 is an empty string.
                if (d_->formatNames_.size() < static_cast<std::size_t>(i) + 1)
                    d_->formatNames_.resize(static_cast<std::size_t>(i) + 1);
                d_->formatNames_[static_cast<std::size_t>(i)] = *name;
            }
            // The first format is the default until a later one of the camera's own subtype
            // replaces it. With own formats at 1 and 3, the formats 0, 1 and 3 are set in turn and
            // 3 remains.
            if (formatIndex == -1 && i == 0)
                config->SetFormat(capability);
            if (formatIndex == i) {
                config->SetFormat(capability);
                d_->selectedFormat_ = i;
            }
        }
    }

    // Read back from the source rather than taken from the loop, since a SetFormat may have failed
    // unnoticed.
    Capability current;
    const VideoResult result = config->GetFormat(current);
    if (Succeeded(result)) {
        // A format block too short for the header holds no size to read.
        if (current.CarriesSize()) {
            d_->videoWidth_ = current.width;
            d_->videoHeight_ = AbsoluteHeight(current.height);
        }
        d_->currentSubtype_ = current.subtype;
    }
    return result;
}

// Derives the rate limits and the list of rates from the capabilities that share the current
// subtype. On an early return the fields keep their values.
void CVMR_Capture::ReadFrameRates()
{
    IStreamConfig* config = FindStreamConfig();
    if (!config)
        return;
    std::int32_t count = 0;
    std::int32_t capsBlockSize = 0;
    Capability current;
    if (Failed(config->GetNumberOfCapabilities(count, capsBlockSize)) || Failed(config->GetFormat(current)))
        return;
    if (capsBlockSize != kVideoCapsBlockSize)
        return;
    std::optional<FrameRateRange> range;
    for (std::int32_t i = 0; i < count; ++i) {
        Capability capability;
        if (Failed(config->GetStreamCaps(i, capability)) || capability.subtype != current.subtype)
            continue;
        // The limits swap roles: the shortest interval gives the highest rate.
        if (auto rates = RateRangeFromIntervals(capability.minFrameInterval, capability.maxFrameInterval))
            range = rates;  // the last matching capability wins
    }
    if (!range)
        return;
    d_->maxFrameRate_ = range->maxFrameRate;
    d_->minFrameRate_ = range->minFrameRate;
    d_->frameRates_ = FrameRateLadder(d_->maxFrameRate_, d_->minFrameRate_);
}

double CVMR_Capture::GetFrameRate()
{
    IStreamConfig* config = FindStreamConfig();
    Capability current;
    if (!config || Failed(config->GetFormat(current)))
        return kFallbackFrameRate;
    if (current.formatType != FormatType::VideoInfo || current.avgTimePerFrame <= 0)
        return kFallbackFrameRate;
    return RateFromInterval(current.avgTimePerFrame);
}

// Brings the rate into the range found by ReadFrameRates and writes it to the current format as an
// interval.
VideoResult CVMR_Capture::SetFrameRate(double rate)
{
    rate = ClampFrameRate(rate, d_->maxFrameRate_, d_->minFrameRate_);
    IStreamConfig* config = FindStreamConfig();
    if (!config)
        return kVideoNoInterface;
    Capability current;
    const VideoResult readResult = config->GetFormat(current);
    if (Failed(readResult))
        return readResult;
    // A format of another type has no interval to set; the successful read result is returned and
    // nothing changes.
    if (current.formatType != FormatType::VideoInfo)
        return readResult;
    // No rates read yet leaves a range of zero: there is no interval for a rate of zero.
    const auto avgTimePerFrame = AvgTimePerFrameForRate(rate);
    if (!avgTimePerFrame)
        return kVideoInvalidArg;
    current.avgTimePerFrame = *avgTimePerFrame;
    return config->SetFormat(current);
}
