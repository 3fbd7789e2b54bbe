#include "CtlCommand.h"

#include "ResourceClient.h"

#include <cstdio>
#include <string>

namespace {

std::string Milliseconds(std::chrono::milliseconds bound)
{
    return std::to_string(bound.count()) + " ms";
}

// What happened, in the words of a message.
std::string Description(LinkFailure failure)
{
    switch (failure) {
    case LinkFailure::Refused: return "no connection (refused or unreachable)";
    case LinkFailure::ConnectTimeout: return "no connection within " + Milliseconds(kResourceConnectTimeout);
    case LinkFailure::SendTimeout:
        return "the camera did not take the request within " + Milliseconds(kResourceAnswerTimeout);
    case LinkFailure::NoAnswer: return "no answer within " + Milliseconds(kResourceAnswerTimeout);
    case LinkFailure::AnswerTimeout: return "answer incomplete within " + Milliseconds(kResourceAnswerTimeout);
    case LinkFailure::TooLong: return "answer longer than " + std::to_string(kMaxResourceAnswer) + " bytes";
    case LinkFailure::Malformed: return "malformed answer (unexpected kind or layout)";
    default: return LinkFailureText(failure);
    }
}

}  // namespace

int ReportLinkFailure(const std::string& address, int result, LinkFailure failure)
{
    const char* camera = address.c_str();
    if (result > 0) {
        const char* meaning = result == kCameraLoginRequired ? " (login required)"
            : result == kCameraButtonRefused                 ? " (resource refused)"
                                                             : "";
        std::fprintf(stderr, "vexo-ctl: %s: camera error %d%s\n", camera, result, meaning);
        return kCtlCameraError;
    }
    std::fprintf(stderr, "vexo-ctl: %s: %s (%d)\n", camera, Description(failure).c_str(), result);
    return kCtlLocalFailure;
}
