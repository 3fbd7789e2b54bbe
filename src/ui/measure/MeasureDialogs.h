#pragma once

#include "MeasurementSetup.h"
#include "ShownUnit.h"

#include <optional>

class QWidget;

// The small dialogs of the View menu's measurement commands. Each shows the values in force,
// in the operator's unit (ShownUnit), and gives back the values chosen, or none when cancelled.
//
// Threading: user-interface thread; modal.

// The alarm of region label. The result's first: false to remove the alarm.
struct AlarmChoice {
    bool enabled = true;
    AlarmSetup setup;
};
std::optional<AlarmChoice> AskAlarm(QWidget* parent, const QString& label, const std::optional<AlarmSetup>& current,
                                    const ShownUnit& unit);

// The emissivity and reflected temperature: of the whole picture (label empty), or of one region
// (the result's first: false to use the global one again).
struct CorrectionChoice {
    bool own = true;
    EmissivityCorrection correction;
};
std::optional<CorrectionChoice> AskCorrection(QWidget* parent, const QString& label,
                                              const EmissivityCorrection& current, bool hasOwn, const ShownUnit& unit);

// The isotherm; none inside the result: no isotherm.
std::optional<std::optional<Isotherm>> AskIsotherm(QWidget* parent, const std::optional<Isotherm>& current,
                                                   const ShownUnit& unit);

// The fixed span; none inside the result: automatic gain.
std::optional<std::optional<FixedSpan>> AskSpan(QWidget* parent, const std::optional<FixedSpan>& current,
                                                const ShownUnit& unit);
