#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Frame-rate arithmetic of the format catalogue. Frame intervals are in 100-ns units.

// Cuts v to two decimals toward zero.
double Trunc2(double v);

struct FrameRateRange {
    float maxFrameRate = 0;
    float minFrameRate = 0;
};

// The rate range of a capability from its fastest and slowest frame intervals. The fastest
// interval is taken one unit short, so that 333 333 gives 30.00. None when an interval gives no
// finite positive rate (a zero interval would divide by zero).
std::optional<FrameRateRange> RateRangeFromIntervals(std::int64_t minFrameInterval,
                                                     std::int64_t maxFrameInterval);

// The offered rates, highest first: maxFrameRate, then halving while not below minFrameRate.
std::vector<float> FrameRateLadder(float maxFrameRate, float minFrameRate);

// The rate actually applied for a requested one: capped at the maximum, then raised to the
// minimum (the minimum wins when the range is inverted).
double ClampFrameRate(double rate, float maxFrameRate, float minFrameRate);

// Average time per frame for a rate, cut toward zero; none for a rate that is not positive.
std::optional<std::int64_t> AvgTimePerFrameForRate(double rate);

// Rate for an interval (100-ns units) and the interval for a rate, rounded to whole units; both
// used when a source describes its formats by rates.
double RateFromInterval(std::int64_t interval);
std::int64_t IntervalFromRate(double rate);
