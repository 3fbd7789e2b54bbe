/*
 * Picks a format from a camera's catalogue by the encoding and size written in the format names.
 * ForEachOfSameEncoding parses the names and hands the sized ones of the playing encoding to a
 * visitor, and each chooser's visitor keeps the best index by area. ChooseTileFormat falls back on
 * FullStreamFormat when nothing covers the tile.
 */
#include "TileStreamChoice.h"

#include <cstdio>

NamedFormat ParseFormatName(const std::string& name)
{
    NamedFormat format;
    // The last " (" is taken, so an encoding with parentheses of its own stays whole: "A (b) (320
    // x 240)" gives "A (b)".
    const std::size_t open = name.rfind(" (");
    int width = 0;
    int height = 0;
    char close = 0;
    // The third conversion must read the closing parenthesis. " (640 x 480" yields only two, so
    // such a name is kept whole as the encoding, with size 0.
    if (open != std::string::npos &&
        std::sscanf(name.c_str() + open, " (%d x %d%c", &width, &height, &close) == 3 && close == ')' && width > 0 &&
        height > 0) {
        format.encoding = name.substr(0, open);
        format.width = width;
        format.height = height;
        return format;
    }
    format.encoding = name;
    return format;
}

namespace {

// Walks the formats of the playing one's encoding that have a size.
template <typename Visit>
bool ForEachOfSameEncoding(const std::vector<std::string>& catalogue, int playing, Visit visit)
{
    if (playing < 0 || playing >= static_cast<int>(catalogue.size()) || catalogue[playing].empty())
        return false;
    const NamedFormat current = ParseFormatName(catalogue[playing]);
    // Nothing is visited when the playing format has no size, so both choosers return none.
    if (current.width == 0)
        return false;
    for (int i = 0; i < static_cast<int>(catalogue.size()); ++i) {
        if (catalogue[i].empty())
            continue;
        const NamedFormat format = ParseFormatName(catalogue[i]);
        if (format.width > 0 && format.encoding == current.encoding)
            visit(i, format);
    }
    return true;
}

long Area(const NamedFormat& format)
{
    return static_cast<long>(format.width) * format.height;
}

}  // namespace

std::optional<int> FullStreamFormat(const std::vector<std::string>& catalogue, int playing)
{
    std::optional<int> largest;
    long largestArea = -1;
    ForEachOfSameEncoding(catalogue, playing, [&](int index, const NamedFormat& format) {
        // The strict comparison keeps the lowest index among formats of equal area.
        if (Area(format) > largestArea) {
            largestArea = Area(format);
            largest = index;
        }
    });
    return largest;
}

std::optional<int> ChooseTileFormat(const std::vector<std::string>& catalogue, int playing, int tileWidth,
                                    int tileHeight)
{
    std::optional<int> smallestCovering;
    long smallestArea = 0;
    ForEachOfSameEncoding(catalogue, playing, [&](int index, const NamedFormat& format) {
        // Both sides must cover the tile. With 320 x 240, 640 x 480 and 1280 x 720 on offer, a 600
        // x 400 tile gets 640 x 480, and a 1920 x 1080 tile falls back to 1280 x 720.
        if (format.width < tileWidth || format.height < tileHeight)
            return;
        if (!smallestCovering || Area(format) < smallestArea) {
            smallestArea = Area(format);
            smallestCovering = index;
        }
    });
    return smallestCovering ? smallestCovering : FullStreamFormat(catalogue, playing);
}
