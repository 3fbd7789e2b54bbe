/*
 * Gives each link failure a fixed English phrase; the texts are string literals, so callers may
 * keep the pointer and must not free it.
 */
#include "LinkResult.h"

const char* LinkFailureText(LinkFailure failure)
{
    // Without a default case, compilers that check enum switches can warn when a new failure has
    // no text.
    switch (failure) {
    case LinkFailure::None: return "no failure";
    case LinkFailure::Unresolvable: return "cannot resolve the host name";
    case LinkFailure::Refused: return "connection refused or unreachable";
    case LinkFailure::ConnectTimeout: return "no connection within the time limit";
    case LinkFailure::SendTimeout: return "the camera did not take the request within the time limit";
    case LinkFailure::SendFailed: return "sending the request failed";
    case LinkFailure::NoAnswer: return "no answer within the time limit";
    case LinkFailure::AnswerTimeout: return "answer incomplete within the time limit";
    case LinkFailure::ClosedEarly: return "the camera closed the connection before its answer was complete";
    case LinkFailure::Reset: return "the camera reset the connection";
    case LinkFailure::Malformed: return "malformed answer";
    case LinkFailure::TooLong: return "answer longer than the link takes";
    case LinkFailure::Unsendable: return "the value's type cannot be sent";
    }
    // Reached only by a value outside the listed cases, such as a cast integer.
    return "unknown failure";
}
