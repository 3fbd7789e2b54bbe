#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

// Which DNS-SD resolve operations run, and which to start or end next: pure rules over the
// browser's resolve requests, in the order they were made.
//
// Every running resolve costs, in avahi's dns_sd compatibility library, a connection of its own
// to the daemon's bus, a socket pair, a wake-up pipe and a thread. A network that announces
// hundreds of services (a flood of announcements) would cost hundreds of each, beyond the
// process's descriptor limit. So at most kMaxRunningResolves run at once and the others wait,
// first made first started. A running resolve that has answered (successfully or not), or that
// has waited kResolvePatience for an answer, gives its place to a waiting one, the longest
// running first. While nobody waits, resolves that answered stay open, so that a later change
// of their announcement is still heard.
//
// Threading: plain functions and values.

inline constexpr std::size_t kMaxRunningResolves = 16;
inline constexpr std::chrono::milliseconds kResolvePatience{5000};

struct ResolveSlot {
    enum class Phase {
        Waiting,  // made, not started yet
        Running,  // its resolve operation is open
        Ended,    // ended to make room, or could not be started; not started again
    };
    Phase phase = Phase::Waiting;
    bool answered = false;  // a reply (success or failure) arrived while it ran
    std::chrono::steady_clock::time_point startedAt{};
};

struct ResolveSteps {
    std::vector<std::size_t> toEnd;    // indices of running requests to end, before any start
    std::vector<std::size_t> toStart;  // indices of waiting requests to start, in this order
};

ResolveSteps PlanResolves(const std::vector<ResolveSlot>& requests, std::chrono::steady_clock::time_point now);
