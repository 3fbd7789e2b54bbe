#pragma once

#include <QLoggingCategory>

// Diagnostic categories of the window and its controllers: "vexo.ui", and "vexo.video.thermal"
// for the thermal read-outs (a line for every pointer move). Both show warnings only unless
// switched on (QT_LOGGING_RULES, --verbose).
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcThermal)
