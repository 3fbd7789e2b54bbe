#pragma once

#include <atomic>
#include <cstdint>

// Lets through at most one frame per interval of a stream that arrives faster, deciding on each
// frame's time stamp as it passes (no frame is held back, so no latency is added).
// SetInterval may be called from any thread; Admit from the one streaming thread only.
class FrameRateGate {
public:
    // interval in nanoseconds; 0 or less lets every frame through.
    void SetInterval(std::int64_t intervalNs) { interval_.store(intervalNs); }
    std::int64_t Interval() const { return interval_.load(); }
    // timestampNs < 0: unknown time, always let through.
    bool Admit(std::int64_t timestampNs);

private:
    std::atomic<std::int64_t> interval_{0};
    std::int64_t nextDue_ = -1;
};
