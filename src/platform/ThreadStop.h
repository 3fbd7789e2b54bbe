#pragma once

#include <stop_token>

// The stop token of the task running on this thread, for blocking waits deep below it (socket
// waits of a camera exchange, the polling of a local camera) that have no parameter to take
// one: a worker installs its task's token for the task's run, and those waits give up once stop
// is requested (a socket wait then reports a timeout). Threads without one wait as before.
//
// Threading: per thread.
class ThreadStopScope {
public:
    explicit ThreadStopScope(std::stop_token token);
    ~ThreadStopScope();
    ThreadStopScope(const ThreadStopScope&) = delete;
    ThreadStopScope& operator=(const ThreadStopScope&) = delete;

private:
    std::stop_token previous_;
};

// The token installed on this thread; a token that never stops without one.
std::stop_token CurrentThreadStop();

// Longest slice a stop-aware wait sleeps before looking at the token again.
inline constexpr int kThreadStopSliceMs = 50;
