#pragma once

#include <cstdint>

// Results of the camera link: 0 success, 1..255 the code byte of the camera's error answer,
// negative local failures.
inline constexpr int kLinkSocketFailure = -1;     // refused, unreachable, timed out, send/receive failed
inline constexpr int kLinkStartupFailure = -101;  // kept for the table; sockets need no start-up here
inline constexpr int kLinkResolveFailure = -102;  // host name did not resolve
inline constexpr int kLinkBadAnswer = -103;       // unexpected or short answer, or unsendable value type

// Why an exchange did not succeed. It travels beside the result code (which stays as the link's
// callers know it) so that messages can name what happened.
enum class LinkFailure {
    None,
    Unresolvable,    // the host name did not resolve
    Refused,         // connection refused or unreachable
    ConnectTimeout,  // no connection within the connect bound
    SendTimeout,     // the camera did not take the request within the answer bound
    SendFailed,      // sending failed (reset, closed)
    NoAnswer,        // not one byte of answer within the answer bound
    AnswerTimeout,   // part of an answer arrived, not all of it within the answer bound
    ClosedEarly,     // the camera closed before its answer was whole
    Reset,           // the camera reset the connection (or receiving failed)
    Malformed,       // the answer is of an unexpected kind or layout
    TooLong,         // the answer passed the size cap
    Unsendable,      // the value's type cannot be sent
};

// A few words for messages: "no answer", "connection closed before the answer was complete"...
const char* LinkFailureText(LinkFailure failure);

// General failure of a local exchange (the value of the platform's E_FAIL as a signed 32-bit).
inline constexpr std::int32_t kLinkGeneralFailure = static_cast<std::int32_t>(0x80004005u);

// Camera codes the link reacts to.
inline constexpr int kCameraLoginRequired = 170;  // log in again and repeat the request
inline constexpr int kCameraButtonRefused = 160;  // ".gui.button" refused: use telnet buttons
