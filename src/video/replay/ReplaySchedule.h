#pragma once

#include <cstdint>
#include <vector>

// When a replay shows which frame: plain functions over the frames' times (from the first
// frame, in order), so that speed, steps and seeks can be checked without a file.
//
// Threading: plain functions.

inline constexpr double kSlowestReplay = 0.25;
inline constexpr double kFastestReplay = 4.0;

// speed held within kSlowestReplay..kFastestReplay (1 for anything that is no number).
double ClampReplaySpeed(double speed);

// The frame a step of delta frames from current lands on, held within the file (count frames);
// -1 for a file without frames.
int StepTarget(int current, int delta, int count);

// The wall time, in nanoseconds, from the moment frame anchor was shown until frame index is due
// at speed (0 for a frame at or before the anchor).
std::int64_t WallTimeUntil(const std::vector<std::int64_t>& times, int anchor, int index, double speed);

// The last frame due elapsedNs of wall time after frame anchor was shown, at speed: never
// before the anchor, never after the last frame.
int DueFrame(const std::vector<std::int64_t>& times, int anchor, std::int64_t elapsedNs, double speed);
