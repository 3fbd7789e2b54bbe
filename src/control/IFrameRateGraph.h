#pragma once

#include <vector>

// The frame-rate side of the video graph of the device being played.
class IFrameRateGraph {
public:
    virtual ~IFrameRateGraph() = default;
    // Rates the source offers, in hertz, highest first.
    virtual std::vector<float> FrameRates() const = 0;
    virtual double CurrentFrameRate() = 0;
    // Applies a rate, kept inside the source's allowed range.
    virtual void SetFrameRate(double hertz) = 0;
    virtual void StopGraph() = 0;
    virtual void StartStream() = 0;
};
