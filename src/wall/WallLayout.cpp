/*
 * Works out the wall's grid and each tile's cell in it, and turns layouts into names and back.
 * PlaceTiles does not compare the count with the grid's capacity, so it relies on a shape as large
 * as GridFor gives for that count.
 */
#include "WallLayout.h"

#include <array>
#include <utility>

namespace {

// Both name functions search this table; a layout without a row here would be named "automatic"
// and so read back as Automatic.
constexpr std::array<std::pair<WallLayout, const char*>, 4> kNames{{
    {WallLayout::Automatic, "automatic"},
    {WallLayout::OneByTwo, "1x2"},
    {WallLayout::TwoByTwo, "2x2"},
    {WallLayout::ThreeByThree, "3x3"},
}};

GridShape AutomaticGrid(int count)
{
    if (count <= 1)
        return {1, 1};
    if (count == 2)
        return {2, 1};
    int side = 2;
    // Five tiles do not fit 2 x 2, so the side becomes 3; ten give 4.
    while (side * side < count)
        ++side;
    return {side, side};
}

}  // namespace

GridShape GridFor(WallLayout layout, int count)
{
    GridShape chosen;
    switch (layout) {
    case WallLayout::Automatic:
        return AutomaticGrid(count);
    case WallLayout::OneByTwo:
        // The name "1x2" counts rows first: one row of two columns.
        chosen = {2, 1};
        break;
    case WallLayout::TwoByTwo:
        chosen = {2, 2};
        break;
    case WallLayout::ThreeByThree:
        chosen = {3, 3};
        break;
    }
    return count <= chosen.Capacity() ? chosen : AutomaticGrid(count);
}

std::vector<TilePlace> PlaceTiles(GridShape grid, int count, std::optional<int> enlarged)
{
    std::vector<TilePlace> places;
    // An index out of range counts as none; otherwise no tile would match it and all would be
    // hidden.
    const bool oneEnlarged = enlarged && *enlarged >= 0 && *enlarged < count;
    for (int i = 0; i < count; ++i) {
        TilePlace place;
        if (oneEnlarged) {
            // Hidden tiles get an entry too, so that places stay indexed by tile.
            place.shown = i == *enlarged;
            place.columnSpan = grid.columns;
            place.rowSpan = grid.rows;
        } else {
            // In three columns, tile 4 goes to column 1, row 1.
            place.column = i % grid.columns;
            place.row = i / grid.columns;
        }
        places.push_back(place);
    }
    return places;
}

std::string LayoutName(WallLayout layout)
{
    for (const auto& [value, name] : kNames)
        if (value == layout)
            return name;
    return "automatic";
}

WallLayout LayoutFromName(const std::string& name)
{
    for (const auto& [value, known] : kNames)
        if (name == known)
            return value;
    return WallLayout::Automatic;
}
