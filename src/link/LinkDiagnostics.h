#pragma once

// Diagnostic lines of the camera link on standard output. Off by default; on when the
// environment variable VEXO_LINK_DEBUG is "1" at the first use, or after SetLinkDebug(true).
// Lines never contain the login password.
void SetLinkDebug(bool enabled);
bool LinkDebugEnabled();

void LinkDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));
