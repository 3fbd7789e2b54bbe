#pragma once

#include <QLoggingCategory>

// Diagnostic categories of the camera link:
//   vexo.link        what the link does (connections, failures, the specified diagnostic lines)
//   vexo.link.bytes  every request and answer on the wire, in hex; login passwords are masked
// Both are off below the warning level unless QT_LOGGING_RULES, --verbose or the older switch
// VEXO_LINK_DEBUG=1 (read at the first use) turns them on.
const QLoggingCategory& lcLink();
const QLoggingCategory& lcLinkBytes();
