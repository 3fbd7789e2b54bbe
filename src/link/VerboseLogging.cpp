/*
 * Installs Qt logging rules; later rules win, so the bytes exclusion stands last.
 */
#include "VerboseLogging.h"

#include <QLoggingCategory>

void EnableVerboseLogging()
{
    QLoggingCategory::setFilterRules(QStringLiteral("vexo.*.debug=true\nvexo.*.info=true\nvexo.link.bytes.debug=false"));
}
