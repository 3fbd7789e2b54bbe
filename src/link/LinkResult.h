#pragma once

#include <cstdint>

// Results of the camera link: 0 success, 1..255 the code byte of the camera's error answer,
// negative local failures.
inline constexpr int kLinkSocketFailure = -1;     // refused, unreachable, timed out, send/receive failed
inline constexpr int kLinkStartupFailure = -101;  // kept for the table; sockets need no start-up here
inline constexpr int kLinkResolveFailure = -102;  // host name did not resolve
inline constexpr int kLinkBadAnswer = -103;       // unexpected or short answer, or unsendable value type

// General failure of a local exchange (the value of the platform's E_FAIL as a signed 32-bit).
inline constexpr std::int32_t kLinkGeneralFailure = static_cast<std::int32_t>(0x80004005u);

// Camera codes the link reacts to.
inline constexpr int kCameraLoginRequired = 170;  // log in again and repeat the request
inline constexpr int kCameraButtonRefused = 160;  // ".gui.button" refused: use telnet buttons
