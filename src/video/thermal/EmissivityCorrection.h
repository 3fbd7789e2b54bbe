#pragma once

#include <cmath>
#include <optional>
#include <string>

// The object temperature behind an apparent one, for a surface that is not a black body.
//
// What the camera gives: counts that read as temperatures through its temperature table. We
// take them as the temperature a black body (emissivity 1) would have to show the radiation that
// reached the camera; nothing in the camera's format says otherwise, and the simulator follows
// it. So the camera delivers temperatures, not radiance, and the correction works on the total
// radiation those temperatures stand for (Stefan-Boltzmann, W = sigma * T^4). A grey surface of
// emissivity e at T_obj, facing surroundings at the reflected apparent temperature T_refl, sends
//   sigma * T^4 = e * sigma * T_obj^4 + (1 - e) * sigma * T_refl^4
// so, in kelvin,
//   T_obj = ((T^4 - (1 - e) * T_refl^4) / e)^(1/4).
//
// Limits: the camera sees one band of wavelengths (long-wave infrared), where radiation grows
// more slowly than T^4 near room temperature; the total-radiation law then over-corrects a
// little, more the lower e is and the farther T lies from T_refl. The surface is taken as grey
// (one e at every wavelength), the air between as fully transparent (no distance or humidity),
// and T_refl as uniform. Where T^4 <= (1 - e) * T_refl^4 the reading is colder than the
// reflected surroundings alone would show: the formula has no real (or only 0 K) answer, and the
// result is "below range", never a number. At e = 1 the reading is the object temperature.
//
// Threading: plain functions and value types.

inline constexpr double kMinimumEmissivity = 0.10;
inline constexpr double kMaximumEmissivity = 1.00;
inline constexpr double kDefaultReflectedKelvin = 293.15;  // 20 degrees Celsius

struct EmissivityCorrection {
    double emissivity = 1.0;
    double reflectedKelvin = kDefaultReflectedKelvin;

    bool IsIdentity() const { return emissivity >= kMaximumEmissivity; }
    friend bool operator==(const EmissivityCorrection&, const EmissivityCorrection&) = default;
};

// True for an emissivity from 0.10 to 1.00 and a reflected temperature above 0 K.
bool IsValidCorrection(const EmissivityCorrection& correction);

// The object temperature in kelvin of an apparent temperature in kelvin; none: below range.
// correction must be valid.
std::optional<double> CorrectedKelvin(double apparentKelvin, const EmissivityCorrection& correction);

// The same correction with its constant terms worked out once, for many pixels in a row.
class KelvinCorrector {
public:
    explicit KelvinCorrector(const EmissivityCorrection& correction);
    bool IsIdentity() const { return identity_; }
    std::optional<double> operator()(double apparentKelvin) const
    {
        if (identity_)
            return apparentKelvin;
        const double squared = apparentKelvin * apparentKelvin;
        const double emitted = squared * squared - reflectedPart_;
        if (!(emitted > 0))
            return std::nullopt;
        return std::sqrt(std::sqrt(emitted * perEmissivity_));
    }

private:
    bool identity_ = true;
    double reflectedPart_ = 0;  // (1 - e) * T_refl^4
    double perEmissivity_ = 1;  // 1 / e
};

// "emissivity 0.95, reflected 20.0 °C": the parameters as the operator reads them.
std::string CorrectionText(const EmissivityCorrection& correction);
