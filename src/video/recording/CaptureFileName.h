#pragma once

#include <ctime>
#include <functional>
#include <string>

// File names of snapshots and recordings: the local date and time of the command as
// "%d%02d%02d_%02d%02d%02d" (year, month, day, hour, minute, second) and the extension.
std::string CaptureFileName(const std::tm& localTime, const char* extension);

// folder + "/" + name; the separator is always inserted, as the folders are stored without one.
std::string CaptureFilePath(const std::string& folder, const std::string& name);

// path when exists(path) says it is free, else the first of "<stem>-2<ext>", "<stem>-3<ext>"...
// that is: a recording or a snapshot never replaces a file that is there.
std::string FreeFilePath(const std::string& path, const std::function<bool(const std::string&)>& exists);

// The 16-bit PNG written beside a snapshot bitmap: its path with ".png" for ".bmp".
std::string RawSnapshotPath(const std::string& bitmapPath);

// The snapshot bitmap to write: FreeFilePath's rule, where a name counts as taken when its bitmap
// or the PNG beside it is there, so a second snapshot in the same second replaces neither.
std::string FreeSnapshotPath(const std::string& bitmapPath, const std::function<bool(const std::string&)>& exists);
