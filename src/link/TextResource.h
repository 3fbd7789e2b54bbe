#pragma once

#include "ResourceValue.h"

#include <optional>
#include <string>
#include <string_view>

// The text of a camera answer as the narrow text of this system (UTF-8): a narrow text (type 4)
// through NarrowCameraText, a wide text (type 7) converted from UTF-16; none for any other type
// or no answer.
//
// Threading: any thread; pure.
std::optional<std::string> TextOfResource(const ResourceValue* value);

// A camera's narrow text carries no code page. Bytes that are valid UTF-8 are taken as UTF-8;
// any other text is taken as Latin-1, whose 256 characters map every byte to one character. The
// result is UTF-8 holding exactly the decoded characters, so the text converted to a wide text
// and written back unedited keeps every character the camera held.
std::string NarrowCameraText(std::string_view bytes);
