#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// An event that wakes one waiter and resets itself, like the platform events the worker
// threads signal when they end.
class AutoResetEvent {
public:
    void Signal();
    // True when the event was signalled within the timeout; the event is then reset.
    bool WaitFor(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    bool set_ = false;
};
