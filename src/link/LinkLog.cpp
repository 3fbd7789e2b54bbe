#include "LinkLog.h"

#include <cstdlib>
#include <cstring>

namespace {

// VEXO_LINK_DEBUG=1 is the switch of older versions: it stands for both link categories.
bool LegacySwitchOn()
{
    const char* value = std::getenv("VEXO_LINK_DEBUG");
    return value && std::strcmp(value, "1") == 0;
}

QLoggingCategory& MakeCategory(const char* name)
{
    // Never destroyed: messages may still be sent from worker threads while statics go away.
    auto* category = new QLoggingCategory(name, QtWarningMsg);
    if (LegacySwitchOn())
        category->setEnabled(QtDebugMsg, true);
    return *category;
}

}  // namespace

const QLoggingCategory& lcLink()
{
    static QLoggingCategory& category = MakeCategory("vexo.link");
    return category;
}

const QLoggingCategory& lcLinkBytes()
{
    static QLoggingCategory& category = MakeCategory("vexo.link.bytes");
    return category;
}
