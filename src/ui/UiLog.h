#pragma once

#include <QLoggingCategory>

// Diagnostic category of the window and its controllers: "vexo.ui".
Q_DECLARE_LOGGING_CATEGORY(lcUi)
