#include "FrameRateGate.h"

bool FrameRateGate::Admit(std::int64_t timestampNs)
{
    const std::int64_t step = interval_.load();
    if (step <= 0 || timestampNs < 0) {
        nextDue_ = -1;
        return true;
    }
    // A frame a little early still counts (jitter of the arrival times); one far behind the
    // schedule or far before it (the stream restarted) starts a new schedule.
    const std::int64_t tolerance = step / 4;
    const bool fresh = nextDue_ < 0 || timestampNs - nextDue_ > step || nextDue_ - timestampNs > 2 * step;
    if (fresh) {
        nextDue_ = timestampNs + step;
        return true;
    }
    if (timestampNs < nextDue_ - tolerance)
        return false;
    nextDue_ += step;
    return true;
}
