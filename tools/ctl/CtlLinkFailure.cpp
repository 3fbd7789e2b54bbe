/*
 * Turns the outcome of a failed network request into one line on standard error and an exit
 * status. ReportLinkFailure splits the outcomes by the sign of the result: a positive one is a
 * code the camera sent, the rest are failures of the link, worded by Description. Time and size
 * limits in the messages come from the constants themselves, so the text follows when a constant
 * changes.
 */
#include "CtlCommand.h"
#include "CtlCommandLine.h"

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
    // Only failures that need a limit or a wording of their own are listed; the rest use the text
    // of LinkFailureText.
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

int ReportLinkFailure(const std::string& address, int result, LinkFailure failure, std::string_view path,
                      std::string_view what)
{
    // The optional what stands between address and message: with "write of PATH" the line begins
    // "vexo-ctl: ADDRESS: write of PATH: ", and without it the message follows the address
    // directly.
    const std::string prefix = "vexo-ctl: " + address + ": " + (what.empty() ? "" : std::string(what) + ": ");
    if (result > 0) {
        // The link has logged in and asked again before a network request ends with 170.
        std::fprintf(stderr, "%s%s\n", prefix.c_str(), CameraRefusalText(result, path, true).c_str());
        return kCtlCameraError;
    }
    // Zero and negative results end here; the number is printed beside the words so the exact
    // result is not lost.
    std::fprintf(stderr, "%s%s (%d)\n", prefix.c_str(), Description(failure).c_str(), result);
    return kCtlLocalFailure;
}
