/*
 * Checks an emissivity correction, prepares its constant terms for the per-pixel formula and
 * writes it as text. KelvinCorrector does not check its input, so IsValidCorrection has to come
 * first.
 */
#include "EmissivityCorrection.h"

#include <cmath>
#include <cstdio>

bool IsValidCorrection(const EmissivityCorrection& correction)
{
    // The small tolerance keeps "0.1" typed by an operator inside the range.
    constexpr double kTolerance = 1e-9;
    // Written as conditions that must be true, so a NaN in either field is refused.
    return correction.emissivity >= kMinimumEmissivity - kTolerance &&
           correction.emissivity <= kMaximumEmissivity + kTolerance && correction.reflectedKelvin > 0 &&
           std::isfinite(correction.reflectedKelvin);
}

KelvinCorrector::KelvinCorrector(const EmissivityCorrection& correction)
    : identity_(correction.IsIdentity()), perEmissivity_(1.0 / correction.emissivity)
{
    // Squared twice for the fourth power: emissivity 0.95 and 293.15 K give 0.05 * 7.385e9, about
    // 3.69e8.
    const double squared = correction.reflectedKelvin * correction.reflectedKelvin;
    reflectedPart_ = (1.0 - correction.emissivity) * squared * squared;
}

std::optional<double> CorrectedKelvin(double apparentKelvin, const EmissivityCorrection& correction)
{
    return KelvinCorrector(correction)(apparentKelvin);
}

std::string CorrectionText(const EmissivityCorrection& correction)
{
    char text[64];
    std::snprintf(text, sizeof text, "emissivity %.2f, reflected %.1f \u00B0C", correction.emissivity,
                  correction.reflectedKelvin - 273.15);
    return text;
}
