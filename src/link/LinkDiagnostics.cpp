/*
 * Formats printf-style lines into the link's log category, doing no formatting while debug output
 * is off.
 */
#include "LinkDiagnostics.h"

#include "LinkLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

void SetLinkDebug(bool enabled)
{
    // The accessors return const references, but setEnabled changes the category.
    const_cast<QLoggingCategory&>(lcLink()).setEnabled(QtDebugMsg, enabled);
    const_cast<QLoggingCategory&>(lcLinkBytes()).setEnabled(QtDebugMsg, enabled);
}

bool LinkDebugEnabled()
{
    return lcLink().isDebugEnabled();
}

void LinkDiagnostic(const char* format, ...)
{
    if (!LinkDebugEnabled())
        return;
    // Longer lines are cut to 511 characters.
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    std::string text(line);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    // Passed as an argument so that percent signs in the text are not read as formats.
    qCDebug(lcLink, "%s", text.c_str());
}

void LinkErrnoDiagnostic(const char* call, int error)
{
    LinkDiagnostic("%s: h_errno = %d (%s)\n", call, error, error != 0 ? std::strerror(error) : "no system error");
}
