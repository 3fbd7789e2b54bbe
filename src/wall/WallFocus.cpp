/*
 * Computes the focused tile's index after a move or a removal.
 */
#include "WallFocus.h"

int MoveFocus(int focused, int count, FocusMove move)
{
    if (count <= 0)
        return -1;
    if (focused < 0 || focused >= count)
        return 0;
    // Going back adds count - 1 so that the remainder cannot be negative: with 4 tiles, focus 0
    // moves to (0 + 3) % 4 = 3.
    const int step = move == FocusMove::Next ? 1 : count - 1;
    return (focused + step) % count;
}

int FocusAfterRemoval(int focused, int removed, int countBefore)
{
    const int countAfter = countBefore - 1;
    if (countAfter <= 0)
        return -1;
    if (removed < 0 || removed >= countBefore)
        return focused;
    if (removed < focused)
        return focused - 1;
    if (removed == focused)
        return focused < countAfter ? focused : countAfter - 1;
    return focused;
}
