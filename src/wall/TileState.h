#pragma once

#include <string>

// What a wall tile shows of its camera session, from what the session tells.
enum class TileState { NotAnswering, Connecting, Playing, Retrying, Stopped };

struct TileFacts {
    bool listed = false;    // the tile's camera is in the device list
    bool stopped = false;   // the operator stopped it (or it never began)
    bool building = false;  // a graph build is under way
    bool running = false;   // its graph runs
    bool lost = false;      // its stream was lost (or did not start) and is tried again
};

// A camera not listed does not answer (a saved camera not found yet, or gone); a lost stream is
// retried before anything else counts; a build under way connects; a running graph plays.
TileState TileStateOf(const TileFacts& facts);
// The state as the tile's label says it.
std::string TileStateText(TileState state);
