#include "LinkDiagnostics.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool>& DebugFlag()
{
    static std::atomic<bool> flag = [] {
        const char* value = std::getenv("VEXO_LINK_DEBUG");
        return value && std::strcmp(value, "1") == 0;
    }();
    return flag;
}

}  // namespace

void SetLinkDebug(bool enabled)
{
    DebugFlag() = enabled;
}

bool LinkDebugEnabled()
{
    return DebugFlag();
}

void LinkDiagnostic(const char* format, ...)
{
    if (!LinkDebugEnabled())
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stdout, format, arguments);
    va_end(arguments);
    std::fflush(stdout);
}
