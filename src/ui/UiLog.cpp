/*
 * Defines the two logging categories, both starting at warning level.
 */
#include "UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "vexo.ui", QtWarningMsg)
Q_LOGGING_CATEGORY(lcThermal, "vexo.video.thermal", QtWarningMsg)
