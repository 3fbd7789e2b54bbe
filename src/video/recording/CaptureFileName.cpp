/*
 * Builds capture paths as plain strings and finds free ones by counting up a suffix, asking the
 * caller's exists rather than the disk itself.
 */
#include "CaptureFileName.h"

#include <cstdio>

namespace {

// Where a path's extension begins, or its size when it has none: a dot in a folder is none.
std::size_t ExtensionStart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // In "/a.b/clip" the last dot stands before the last slash, so it belongs to the folder and
    // the path has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path.size();
    return dot;
}

}  // namespace

std::string CaptureFileName(const std::tm& localTime, const char* extension)
{
    char name[64];
    // tm_year counts from 1900 and tm_mon from 0: year 124, month 2, day 5 at 07:08:09 gives
    // 20240305_070809.
    std::snprintf(name, sizeof name, "%d%02d%02d_%02d%02d%02d%s", localTime.tm_year + 1900, localTime.tm_mon + 1,
                  localTime.tm_mday, localTime.tm_hour, localTime.tm_min, localTime.tm_sec, extension);
    return name;
}

std::string CaptureFilePath(const std::string& folder, const std::string& name)
{
    return folder + "/" + name;
}

std::string FreeFilePath(const std::string& path, const std::function<bool(const std::string&)>& exists)
{
    if (!exists(path))
        return path;
    const std::size_t dot = ExtensionStart(path);
    // Without an extension dot equals the path's size, so the stem is the whole path and the
    // extension is empty.
    const std::string stem = path.substr(0, dot);
    const std::string extension = path.substr(dot);
    // The unnumbered file counts as the first, so a taken clip.avi leads to clip-2.avi. The loop
    // ends only when exists answers false.
    for (int suffix = 2;; ++suffix) {
        std::string candidate = stem + "-" + std::to_string(suffix) + extension;
        if (!exists(candidate))
            return candidate;
    }
}

std::string RawSnapshotPath(const std::string& bitmapPath)
{
    return bitmapPath.substr(0, ExtensionStart(bitmapPath)) + ".png";
}

std::string FreeSnapshotPath(const std::string& bitmapPath, const std::function<bool(const std::string&)>& exists)
{
    // Testing both names for one candidate keeps the pair on the same suffix: if a.png exists,
    // a.bmp is passed over for a-2.bmp.
    return FreeFilePath(bitmapPath,
                        [&](const std::string& candidate) { return exists(candidate) || exists(RawSnapshotPath(candidate)); });
}
