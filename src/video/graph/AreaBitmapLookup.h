#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where the measurement-area overlay's image is found: first as given (by default "area.bmp" in
// the current directory, where operators have always put their own), then as
// "vexo-player/area.bmp" in each data folder in turn (the user's, the system's, the install's),
// where the player ships one of its own.
//
// Threading: plain functions.
inline constexpr const char* kAreaBitmapName = "area.bmp";
inline constexpr const char* kAreaBitmapInDataFolder = "vexo-player/area.bmp";

// The first candidate that exists; none when none does.
std::optional<std::string> FindAreaBitmap(const std::string& first, const std::vector<std::string>& dataFolders,
                                          const std::function<bool(const std::string& path)>& exists);
