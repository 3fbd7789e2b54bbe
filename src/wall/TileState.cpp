/*
 * Reduces a session's flags to one state, where the first matching test wins, and gives each state
 * its label.
 */
#include "TileState.h"

TileState TileStateOf(const TileFacts& facts)
{
    if (!facts.listed)
        return TileState::NotAnswering;
    // A stopped tile being built again is not shown as stopped: it goes on to the tests below and
    // reads as Retrying if lost, else Connecting.
    if (facts.stopped && !facts.building)
        return TileState::Stopped;
    if (facts.lost)
        return TileState::Retrying;
    if (facts.building)
        return TileState::Connecting;
    return facts.running ? TileState::Playing : TileState::Connecting;
}

std::string TileStateText(TileState state)
{
    switch (state) {
    case TileState::NotAnswering:
        return "not answering";
    case TileState::Connecting:
        return "connecting";
    case TileState::Playing:
        return "playing";
    case TileState::Retrying:
        return "stream lost, retrying";
    case TileState::Stopped:
        return "stopped";
    }
    return {};
}
