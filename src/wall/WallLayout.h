#pragma once

#include <optional>
#include <string>
#include <vector>

// The grids of the camera wall: chosen by the operator (1x2, 2x2, 3x3) or automatic from the
// number of tiles.
enum class WallLayout { Automatic, OneByTwo, TwoByTwo, ThreeByThree };

struct GridShape {
    int columns = 1;
    int rows = 1;
    int Capacity() const { return columns * rows; }
    bool operator==(const GridShape&) const = default;
};

// Where one tile goes in the grid (cells counted from the top left).
struct TilePlace {
    int column = 0;
    int row = 0;
    int columnSpan = 1;
    int rowSpan = 1;
    bool shown = true;
    bool operator==(const TilePlace&) const = default;
};

// The grid for count tiles. Automatic: one tile alone, two side by side, up to four 2x2, up to nine
// 3x3, more on the smallest square that holds them. A chosen grid that cannot hold every tile grows
// to the automatic one, so that no tile is left out.
GridShape GridFor(WallLayout layout, int count);

// Each tile's place, in tile order, row by row. enlarged: the tile that fills the whole wall (the
// others are not shown) until it is enlarged again; none or out of range: every tile in its cell.
std::vector<TilePlace> PlaceTiles(GridShape grid, int count, std::optional<int> enlarged = std::nullopt);

// The layout's name as kept in the settings and shown in the menu ("automatic", "1x2", "2x2",
// "3x3"), and back; an unknown name reads as automatic.
std::string LayoutName(WallLayout layout);
WallLayout LayoutFromName(const std::string& name);
