/*
 * Works out frame numbers and waiting times from the frames' times in the file, a speed and an
 * anchor frame. The functions keep no state and bring frame numbers and speeds into range
 * themselves.
 */
#include "ReplaySchedule.h"

#include <algorithm>
#include <cmath>

double ClampReplaySpeed(double speed)
{
    // Tested first because std::clamp would let NaN through.
    if (!std::isfinite(speed))
        return 1.0;
    return std::clamp(speed, kSlowestReplay, kFastestReplay);
}

int StepTarget(int current, int delta, int count)
{
    if (count <= 0)
        return -1;
    // Added in 64 bits, as current + delta could overflow an int.
    const long long target = static_cast<long long>(current) + delta;
    return static_cast<int>(std::clamp<long long>(target, 0, count - 1));
}

std::int64_t WallTimeUntil(const std::vector<std::int64_t>& times, int anchor, int index, double speed)
{
    const int count = static_cast<int>(times.size());
    if (count == 0 || index <= anchor)
        return 0;
    anchor = std::clamp(anchor, 0, count - 1);
    // An index past the end counts as the last frame, which lets a caller ask for current + 1
    // there.
    index = std::clamp(index, 0, count - 1);
    const double fileNs = static_cast<double>(times[index] - times[anchor]);
    return std::max<std::int64_t>(0, static_cast<std::int64_t>(fileNs / ClampReplaySpeed(speed)));
}

int DueFrame(const std::vector<std::int64_t>& times, int anchor, std::int64_t elapsedNs, double speed)
{
    const int count = static_cast<int>(times.size());
    if (count == 0)
        return -1;
    anchor = std::clamp(anchor, 0, count - 1);
    const double fileElapsed = static_cast<double>(std::max<std::int64_t>(0, elapsedNs)) * ClampReplaySpeed(speed);
    const std::int64_t dueTime = times[anchor] + static_cast<std::int64_t>(fileElapsed);
    // The last frame whose time has come.
    const auto after = std::upper_bound(times.begin() + anchor, times.end(), dueTime);
    // With times 0, 40 and 80, anchor 0 and a due time of 50, the search stops at index 2 and
    // frame 1 is due. It relies on times in ascending order.
    return std::max(anchor, static_cast<int>(after - times.begin()) - 1);
}
