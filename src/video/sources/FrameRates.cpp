/*
 * Converts between frame rates and frame intervals and derives the rates offered for a capability.
 * Both directions rest on dividing kUnitsPerSecond by the input, since a second has 10,000,000
 * units of 100 ns. The rate range and the halved steps of the ladder are cut to two decimals.
 */
#include "FrameRates.h"

#include <cmath>

namespace {
constexpr double kUnitsPerSecond = 10'000'000.0;
// Rates beyond this are not meaningful for a camera and keep the arithmetic finite.
constexpr double kHighestRate = 100'000.0;
}  // namespace

double Trunc2(double v)
{
    return std::trunc(v * 100.0) / 100.0;
}

std::optional<FrameRateRange> RateRangeFromIntervals(std::int64_t minFrameInterval,
                                                      std::int64_t maxFrameInterval)
{
    // The minimum is used one unit short, so 1 is refused as well as 0. With 333334 the divisor is
    // 333333 and the result 30.00; undiminished it would be cut to 29.99.
    if (minFrameInterval - 1 <= 0 || maxFrameInterval <= 0)
        return std::nullopt;
    FrameRateRange range;
    range.minFrameRate = static_cast<float>(Trunc2(kUnitsPerSecond / maxFrameInterval));
    range.maxFrameRate = static_cast<float>(Trunc2(kUnitsPerSecond / (minFrameInterval - 1)));
    return range;
}

std::vector<float> FrameRateLadder(float maxFrameRate, float minFrameRate)
{
    std::vector<float> rates{maxFrameRate};
    double x = static_cast<double>(maxFrameRate) * 0.5;
    // A rate that truncates to zero would halve forever when the minimum is not positive.
    while (x >= minFrameRate) {
        const float next = static_cast<float>(Trunc2(x));
        if (next <= 0)
            break;
        rates.push_back(next);
        // Halving continues from the cut value: 30 with a minimum of 1 gives 30, 15, 7.5, 3.75,
        // 1.87.
        x = static_cast<double>(next) * 0.5;
    }
    return rates;
}

double ClampFrameRate(double rate, float maxFrameRate, float minFrameRate)
{
    if (rate >= maxFrameRate)
        rate = maxFrameRate;
    if (rate <= minFrameRate)
        rate = minFrameRate;
    return rate;
}

std::optional<std::int64_t> AvgTimePerFrameForRate(double rate)
{
    // Written as a negation so that NaN is refused too.
    if (!(rate > 0) || !std::isfinite(rate))
        return std::nullopt;
    if (rate > kHighestRate)
        rate = kHighestRate;
    return static_cast<std::int64_t>((1.0 / rate) * kUnitsPerSecond);
}

double RateFromInterval(std::int64_t interval)
{
    return interval > 0 ? kUnitsPerSecond / static_cast<double>(interval) : 0.0;
}

std::int64_t IntervalFromRate(double rate)
{
    if (!(rate > 0) || !std::isfinite(rate))
        return 0;
    // Rounded, unlike AvgTimePerFrameForRate: a rate of 60 gives 166667 here and 166666 there.
    return std::llround(kUnitsPerSecond / rate);
}
