#include "UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "vexo.ui", QtWarningMsg)
