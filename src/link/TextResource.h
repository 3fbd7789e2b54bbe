#pragma once

#include "ResourceValue.h"

#include <optional>
#include <string>

// The text of a camera answer: a narrow text (type 4) as it stands, a wide text (type 7)
// converted from UTF-16 to the narrow text of this system (UTF-8); none for any other type or
// no answer.
//
// Threading: any thread; pure.
std::optional<std::string> TextOfResource(const ResourceValue* value);
