/*
 * Tries the given path, then each data folder in order, and returns the first that the caller's
 * predicate accepts.
 */
#include "AreaBitmapLookup.h"

std::optional<std::string> FindAreaBitmap(const std::string& first, const std::vector<std::string>& dataFolders,
                                          const std::function<bool(const std::string& path)>& exists)
{
    if (!first.empty() && exists(first))
        return first;
    for (const std::string& folder : dataFolders) {
        if (folder.empty())
            continue;
        // "/usr/share" and "/usr/share/" both give "/usr/share/vexo-player/area.bmp".
        const std::string candidate =
            folder + (folder.back() == '/' ? "" : "/") + kAreaBitmapInDataFolder;
        if (exists(candidate))
            return candidate;
    }
    return std::nullopt;
}
