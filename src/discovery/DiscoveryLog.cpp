/*
 * Warnings show by default; info messages need the category enabled.
 */
#include "DiscoveryLog.h"

Q_LOGGING_CATEGORY(lcDiscovery, "vexo.discovery", QtWarningMsg)
