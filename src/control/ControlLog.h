#pragma once

#include <QLoggingCategory>

// Diagnostic category of camera control (keys, focus, freeze, adjust, frame rate):
// "vexo.control". Debug messages with QT_LOGGING_RULES or --verbose.
Q_DECLARE_LOGGING_CATEGORY(lcControl)
