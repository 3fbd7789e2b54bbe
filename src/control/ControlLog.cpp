#include "ControlLog.h"

Q_LOGGING_CATEGORY(lcControl, "vexo.control", QtWarningMsg)
