#pragma once

// Diagnostic lines of the camera link, written into the vexo.link category (LinkLog.h), which
// Qt's message handler sends to standard error. Off by default; on with QT_LOGGING_RULES
// ("vexo.link.debug=true"), when the environment variable VEXO_LINK_DEBUG is "1" at the first
// use, or after SetLinkDebug(true), which also turns on the wire bytes (vexo.link.bytes).
// Lines never contain the login password.
void SetLinkDebug(bool enabled);
bool LinkDebugEnabled();

void LinkDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The socket failure line "<call>: h_errno = <number>" with the error's name appended, for
// example "recv: h_errno = 104 (Connection reset by peer)"; "(no system error)" for 0.
void LinkErrnoDiagnostic(const char* call, int error);
