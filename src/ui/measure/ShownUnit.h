#pragma once

#include "ThermalMapping.h"

#include <QString>

// Temperatures as the operator types and reads them in the measurement dialogs: degrees Celsius
// or Fahrenheit when the stream carries temperatures, signal counts otherwise. Stored values are
// kelvin (or counts).
//
// Threading: a plain value.
struct ShownUnit {
    TemperatureScale scale = TemperatureScale::Signal;
    bool fahrenheit = false;

    bool IsTemperature() const { return scale != TemperatureScale::Signal; }
    double FromKelvin(double kelvin) const
    {
        if (!IsTemperature())
            return kelvin;
        const double celsius = kelvin - 273.15;
        return fahrenheit ? celsius * 9 / 5 + 32 : celsius;
    }
    double ToKelvin(double shown) const
    {
        if (!IsTemperature())
            return shown;
        return (fahrenheit ? (shown - 32) * 5 / 9 : shown) + 273.15;
    }
    // A difference (hysteresis) in the shown unit.
    double DifferenceFromKelvin(double kelvin) const { return IsTemperature() && fahrenheit ? kelvin * 9 / 5 : kelvin; }
    double DifferenceToKelvin(double shown) const { return IsTemperature() && fahrenheit ? shown * 5 / 9 : shown; }
    QString Suffix() const
    {
        if (!IsTemperature())
            return QString();
        return fahrenheit ? QStringLiteral(" °F") : QStringLiteral(" °C");
    }
};
