#pragma once

// --verbose of every program: turns on the debug messages of all vexo.* categories except the
// wire bytes (vexo.link.bytes, which QT_LOGGING_RULES can still add). QT_LOGGING_RULES given by
// the user still decides over these rules.
// Threading: call from main() before other threads start.
void EnableVerboseLogging();
