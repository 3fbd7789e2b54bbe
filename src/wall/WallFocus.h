#pragma once

// Which tile of the camera wall has the focus (tile indices in wall order; -1: none, an empty
// wall). PageDown moves to the next tile, PageUp to the one before, both around the ends.
enum class FocusMove { Next, Previous };

int MoveFocus(int focused, int count, FocusMove move);

// The focus once tile `removed` has left a wall of countBefore tiles: a tile before the focused
// one going moves the focus index down with its tile; the focused tile going gives the focus to
// the tile that takes its place (or the new last one).
int FocusAfterRemoval(int focused, int removed, int countBefore);
