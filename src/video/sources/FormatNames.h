#pragma once

#include "Capability.h"

#include <optional>
#include <string>

// The operator's name of a capability (format combo). None when the capability gets no entry
// (a "UYVY"/"YUY2" format whose format type is not a video information header).
std::optional<std::string> FormatDisplayName(const Capability& capability);
