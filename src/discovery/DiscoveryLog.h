#pragma once

#include <QLoggingCategory>

// Diagnostic category of camera discovery (DNS-SD browsing, subnet scan, local devices,
// adapter hot-plug): "vexo.discovery". Debug messages with QT_LOGGING_RULES or --verbose.
// Discovery failures stay silent in the window; this is where they can be seen.
Q_DECLARE_LOGGING_CATEGORY(lcDiscovery)
