// Which DNS-SD resolves run: at most kMaxRunningResolves at once, the rest waiting in order, a
// resolve that answered or waited too long giving its place.
#include "ResolvePlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Phase = ResolveSlot::Phase;

// A fixed instant handed to PlanResolves as the present, so ages are exact and nothing here sleeps
// or depends on the real clock.
const Clock::time_point kNow = Clock::time_point{} + std::chrono::hours(1);

// n requests in one phase; running ones started `age` ago, in order (the first the oldest).
std::vector<ResolveSlot> Slots(std::size_t n, Phase phase, bool answered = false,
                               std::chrono::milliseconds age = std::chrono::milliseconds(100))
{
    std::vector<ResolveSlot> slots(n);
    for (std::size_t i = 0; i < n; ++i) {
        slots[i].phase = phase;
        slots[i].answered = answered;
        // Starts lie one millisecond apart, so "oldest" is unambiguous: with n = 3 and the default
        // age the slots are 103, 102 and 101 ms old.
        if (phase == Phase::Running)
            slots[i].startedAt = kNow - age - std::chrono::milliseconds(n - i);
    }
    return slots;
}

// The slots of b follow those of a, so b's first index is a.size().
std::vector<ResolveSlot> operator+(std::vector<ResolveSlot> a, const std::vector<ResolveSlot>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::size_t> Range(std::size_t from, std::size_t to)
{
    std::vector<std::size_t> indices;
    for (std::size_t i = from; i < to; ++i)
        indices.push_back(i);
    return indices;
}

TEST(PlanResolves, BoundsTheRunningAndHandsPlacesOn)
{
    constexpr std::size_t N = kMaxRunningResolves;
    // Slots() adds one more millisecond for a single slot, which makes this resolve
    // kResolvePatience + 2 ms old.
    const auto patience = kResolvePatience + std::chrono::milliseconds(1);
    struct Case {
        std::string name;
        std::vector<ResolveSlot> requests;
        std::vector<std::size_t> toEnd;
        std::vector<std::size_t> toStart;
    };
    // Indices count through the joined list. With N - 2 running and 4 waiting, the waiting ones
    // are N - 2 to N + 1 and two places are free, so N - 2 and N - 1 start. N - 2 is unsigned, so
    // the bound must be at least 2.
    const Case cases[] = {
        {"nothing waits", Slots(3, Phase::Running, true), {}, {}},
        {"waiting ones start up to the bound, in order", Slots(N + 5, Phase::Waiting), {}, Range(0, N)},
        {"beside running ones, only the free places", Slots(N - 2, Phase::Running) + Slots(4, Phase::Waiting), {},
         {N - 2, N - 1}},
        {"all places taken by unanswered ones: everyone waits", Slots(N, Phase::Running) + Slots(3, Phase::Waiting),
         {}, {}},
        {"answered ones give their places, the oldest first",
         Slots(2, Phase::Running, true) + Slots(N - 2, Phase::Running) + Slots(3, Phase::Waiting), {0, 1}, {N, N + 1}},
        {"answered ones stay open while nobody waits", Slots(N, Phase::Running, true), {}, {}},
        {"a resolve without answer for the whole patience gives its place",
         Slots(1, Phase::Running, false, patience) + Slots(N - 1, Phase::Running) + Slots(2, Phase::Waiting), {0},
         {N}},
        {"ended ones take no place and never start again",
         Slots(3, Phase::Ended) + Slots(N - 1, Phase::Running) + Slots(2, Phase::Waiting), {}, {N + 2}},
    };
    for (const Case& c : cases) {
        const ResolveSteps steps = PlanResolves(c.requests, kNow);
        EXPECT_EQ(steps.toEnd, c.toEnd) << c.name;
        EXPECT_EQ(steps.toStart, c.toStart) << c.name;
    }
}

// Whatever is announced, a plan never leaves more than the bound running.
TEST(PlanResolves, NeverMoreThanTheBoundRunning)
{
    std::vector<ResolveSlot> requests = Slots(300, Phase::Waiting);
    for (int pass = 0; pass < 100; ++pass) {
        const ResolveSteps steps = PlanResolves(requests, kNow + std::chrono::seconds(pass));
        for (std::size_t i : steps.toEnd)
            requests[i].phase = Phase::Ended;
        for (std::size_t i : steps.toStart) {
            requests[i].phase = Phase::Running;
            // The same instant the plan was given, so a resolve starts at age zero and grows one
            // second older per pass; the silent ones (0, 3, 6, ...) can leave only by running out
            // of patience.
            requests[i].startedAt = kNow + std::chrono::seconds(pass);
            requests[i].answered = (i % 3) != 0;  // a third never answers
        }
        std::size_t running = 0;
        for (const ResolveSlot& slot : requests)
            running += slot.phase == Phase::Running;
        ASSERT_LE(running, kMaxRunningResolves) << "pass " << pass;
    }
    // Running and Ended both pass. This fails if silent resolves keep their places and starve the
    // queue.
    for (const ResolveSlot& slot : requests)
        EXPECT_NE(slot.phase, Phase::Waiting) << "every request had its turn";
}

}  // namespace
