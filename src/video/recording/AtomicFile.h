#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes bytes to path through a temporary file in the same folder that is renamed over path
// once everything is written: path holds either the old file or the whole new one, never a part.
// Empty on success, else the reason, as the system says it.
std::string WriteFileAtomically(const std::string& path, std::string_view bytes);
std::string WriteFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);
