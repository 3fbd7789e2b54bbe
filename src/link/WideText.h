#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Camera wide texts are UTF-16 and hold at most 260 code units. A longer text is cut to whole
// characters: the cut never separates the two halves of a surrogate pair.
inline constexpr std::size_t kMaxWideTextUnits = 260;

// Converts a narrow text (UTF-8, the system code page here) for a wide-text resource.
// Invalid bytes become U+FFFD.
std::u16string WideTextForCamera(std::string_view narrow);
