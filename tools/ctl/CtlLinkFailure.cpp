#include "CtlCommand.h"

#include "LinkResult.h"
#include "ResourceClient.h"

#include <cstdio>

int ReportLinkFailure(const std::string& address, int result)
{
    const char* camera = address.c_str();
    if (result > 0) {
        const char* meaning = result == kCameraLoginRequired ? " (login required)"
            : result == kCameraButtonRefused                 ? " (resource refused)"
                                                             : "";
        std::fprintf(stderr, "vexo-ctl: %s: camera error %d%s\n", camera, result, meaning);
        return kCtlCameraError;
    }
    switch (result) {
    case kLinkResolveFailure:
        std::fprintf(stderr, "vexo-ctl: %s: cannot resolve the host name (%d)\n", camera, result);
        break;
    case kLinkBadAnswer:
        std::fprintf(stderr, "vexo-ctl: %s: unexpected or incomplete answer (%d)\n", camera, result);
        break;
    default:
        std::fprintf(stderr, "vexo-ctl: %s: no connection or no answer within %lld ms (%d)\n", camera,
                     static_cast<long long>(kResourceAnswerTimeout.count()), result);
        break;
    }
    return kCtlLocalFailure;
}
