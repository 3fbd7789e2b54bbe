#pragma once

#include <optional>
#include <string>
#include <vector>

// A video format as the format box names it: "H.264 (640 x 480)" is the encoding "H.264" at
// 640 x 480; a name without a size ("H.264") has width and height 0.
struct NamedFormat {
    std::string encoding;
    int width = 0;
    int height = 0;
    bool operator==(const NamedFormat&) const = default;
};

NamedFormat ParseFormatName(const std::string& name);

// The format a wall tile asks its camera for: of the camera's catalogue (names by capability
// index; empty names are no format), the smallest of the SAME encoding as the one playing that
// covers the tile (at least as wide and as high), so that the picture is decoded at about the
// size it is shown and IR raw stays IR raw (temperatures stay). None covers: the largest of that
// encoding. None at all (the playing format unknown or unsized): none, the stream stays.
std::optional<int> ChooseTileFormat(const std::vector<std::string>& catalogue, int playing, int tileWidth,
                                    int tileHeight);

// The full stream of the encoding playing: its largest format (a tile enlarged, the single view).
std::optional<int> FullStreamFormat(const std::vector<std::string>& catalogue, int playing);
