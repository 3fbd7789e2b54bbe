// The wall's grid from the tile count (chosen or automatic), the tiles' places with one enlarged,
// the focus moves (PageUp/PageDown around the ends, removal of the focused tile) and the one
// temperature span over the tiles.

#include "TemperatureSpanUnion.h"
#include "WallFocus.h"
#include "WallLayout.h"

#include <gtest/gtest.h>

namespace {

// GridShape holds columns first, while the layout names put rows first: OneByTwo is {2, 1}.
TEST(WallLayout, GridFromTheCountChosenOrAutomatic)
{
    struct Case {
        const char* name;
        WallLayout layout;
        int count;
        GridShape grid;
    };
    // Automatic takes the smallest grid that holds the count: nine fit 3x3, ten need 4x4, and no
    // tile still gives 1x1. A chosen layout is a minimum: it stays when tiles are few and grows
    // when they do not fit, as three tiles turn 1x2 into 2x2.
    const Case cases[] = {
        {"no tile", WallLayout::Automatic, 0, {1, 1}},
        {"one tile alone", WallLayout::Automatic, 1, {1, 1}},
        {"two side by side", WallLayout::Automatic, 2, {2, 1}},
        {"three on 2x2", WallLayout::Automatic, 3, {2, 2}},
        {"four on 2x2", WallLayout::Automatic, 4, {2, 2}},
        {"five on 3x3", WallLayout::Automatic, 5, {3, 3}},
        {"nine on 3x3", WallLayout::Automatic, 9, {3, 3}},
        {"ten on 4x4", WallLayout::Automatic, 10, {4, 4}},
        {"1x2 chosen for one", WallLayout::OneByTwo, 1, {2, 1}},
        {"2x2 chosen for two", WallLayout::TwoByTwo, 2, {2, 2}},
        {"3x3 chosen for four", WallLayout::ThreeByThree, 4, {3, 3}},
        {"1x2 too small for three grows", WallLayout::OneByTwo, 3, {2, 2}},
        {"2x2 too small for five grows", WallLayout::TwoByTwo, 5, {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GridFor(c.layout, c.count), c.grid);
    }
}

TEST(WallLayout, PlacesRowByRowOrOneEnlarged)
{
    // Without a fourth argument no tile is enlarged. Tile i goes to column i % 2 and row i / 2, so
    // tile 2 starts the second row at (0, 1).
    const std::vector<TilePlace> places = PlaceTiles({2, 2}, 3);
    ASSERT_EQ(places.size(), 3u);
    EXPECT_EQ(places[0], (TilePlace{0, 0, 1, 1, true}));
    EXPECT_EQ(places[1], (TilePlace{1, 0, 1, 1, true}));
    EXPECT_EQ(places[2], (TilePlace{0, 1, 1, 1, true}));

    // Every tile keeps its entry and spans the whole 3x3 grid, but only index 3 is shown. Entries
    // thus still match tiles by index.
    const std::vector<TilePlace> enlarged = PlaceTiles({3, 3}, 5, 3);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(enlarged[i].shown, i == 3);
        EXPECT_EQ(enlarged[i].columnSpan, 3);
        EXPECT_EQ(enlarged[i].rowSpan, 3);
    }
    // A tile enlarged that is gone leaves the grid as it is.
    EXPECT_EQ(PlaceTiles({2, 2}, 3, 7), places);
}

TEST(WallLayout, NamesReadBack)
{
    // A name must survive the round trip, or a stored layout would come back as Automatic, which
    // is what an unknown name gives. 4x4 is such a name: that grid arises from the count and
    // cannot be chosen.
    for (WallLayout layout : {WallLayout::Automatic, WallLayout::OneByTwo, WallLayout::TwoByTwo, WallLayout::ThreeByThree})
        EXPECT_EQ(LayoutFromName(LayoutName(layout)), layout);
    EXPECT_EQ(LayoutName(WallLayout::TwoByTwo), "2x2");
    EXPECT_EQ(LayoutFromName("4x4"), WallLayout::Automatic);
}

TEST(WallFocus, MovesAndRemovals)
{
    struct Move {
        const char* name;
        int focused;
        int count;
        FocusMove move;
        int expected;
    };
    // Focus is an index, with -1 for none. Moves wrap at both ends: from 3 of 4 to 0, and from 0
    // back to 3. Without a focus even Previous takes tile 0 instead of wrapping to the last.
    const Move moves[] = {
        {"next", 1, 4, FocusMove::Next, 2},
        {"next from the last wraps", 3, 4, FocusMove::Next, 0},
        {"previous", 2, 4, FocusMove::Previous, 1},
        {"previous from the first wraps", 0, 4, FocusMove::Previous, 3},
        {"one tile keeps it", 0, 1, FocusMove::Next, 0},
        {"empty wall has none", 0, 0, FocusMove::Next, -1},
        {"no focus yet takes the first", -1, 3, FocusMove::Previous, 0},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(MoveFocus(m.focused, m.count, m.move), m.expected);
    }

    // countBefore still includes the removed tile, and the expected index applies to the list
    // after removal.
    struct Removal {
        const char* name;
        int focused;
        int removed;
        int countBefore;
        int expected;
    };
    // Removing tile 0 shifts the focused tile from 2 to 1, so the same tile keeps the focus.
    // Removing the focused tile leaves the index on its successor, unless it was the last: 3 of 4
    // becomes 2. An index that names no tile must not move the focus.
    const Removal removals[] = {
        {"one after the focused", 1, 2, 4, 1},
        {"one before the focused", 2, 0, 4, 1},
        {"the focused: the next takes its place", 1, 1, 4, 1},
        {"the focused last: the new last", 3, 3, 4, 2},
        {"the only one", 0, 0, 1, -1},
        {"out of range changes nothing", 1, 9, 4, 1},
    };
    for (const Removal& r : removals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(FocusAfterRemoval(r.focused, r.removed, r.countBefore), r.expected);
    }
}

TEST(TemperatureSpanUnion, OverTheTilesWithTemperatures)
{
    struct Case {
        const char* name;
        std::vector<std::optional<KelvinSpan>> spans;
        std::optional<KelvinSpan> expected;
    };
    // The span runs from the lowest to the highest bound and includes gaps: 250 to 260 and 300 to
    // 320 give 250 to 320. Tiles without temperatures are skipped rather than read as zero, and
    // reversed bounds are put in order first.
    const Case cases[] = {
        {"none", {}, std::nullopt},
        {"no tile with temperatures", {std::nullopt, std::nullopt}, std::nullopt},
        {"one", {KelvinSpan{290, 300}}, KelvinSpan{290, 300}},
        {"overlapping", {KelvinSpan{290, 300}, KelvinSpan{295, 310}}, KelvinSpan{290, 310}},
        {"apart, with a tile without", {KelvinSpan{250, 260}, std::nullopt, KelvinSpan{300, 320}}, KelvinSpan{250, 320}},
        {"upside down", {KelvinSpan{300, 290}}, KelvinSpan{290, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UnionSpan(c.spans), c.expected);
    }
}

}  // namespace

#include "TileState.h"

namespace {

// Several facts can hold at once, so the cases fix which one wins.
TEST(TileState, FromTheSessionsFacts)
{
    struct Case {
        const char* name;
        TileFacts facts;
        TileState expected;
    };
    // A camera not listed outranks everything, even a running graph. A lost stream outranks both
    // running and building, so the tile does not flicker between states during a retry. A build
    // outranks the operator's stop, so Play shows Connecting at once.
    const Case cases[] = {
        {"camera not listed", {false, false, false, true, false}, TileState::NotAnswering},
        {"not listed while retrying", {false, false, false, false, true}, TileState::NotAnswering},
        {"listed, build under way", {true, false, true, false, false}, TileState::Connecting},
        {"listed, not built yet", {true, false, false, false, false}, TileState::Connecting},
        {"running", {true, false, false, true, false}, TileState::Playing},
        {"lost while the graph still runs", {true, false, false, true, true}, TileState::Retrying},
        {"lost, a try under way", {true, false, true, false, true}, TileState::Retrying},
        {"stopped by the operator", {true, true, false, false, false}, TileState::Stopped},
        {"stopped, then Play builds", {true, true, true, false, false}, TileState::Connecting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TileStateOf(c.facts), c.expected);
    }
    EXPECT_EQ(TileStateText(TileState::Retrying), "stream lost, retrying");
}

}  // namespace
