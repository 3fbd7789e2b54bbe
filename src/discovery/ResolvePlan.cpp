/*
 * Works out one step of resolve scheduling without performing it. Waiting requests are taken in
 * order; once the limit is reached, each start must be paired with the end of a yielding request.
 * The results are indices into the given vector, so they hold only while it is unchanged.
 */
#include "ResolvePlan.h"

#include <algorithm>

namespace {

// Running requests that may give their place, the longest running first.
std::vector<std::size_t> Yielding(const std::vector<ResolveSlot>& requests, std::chrono::steady_clock::time_point now)
{
    std::vector<std::size_t> yielding;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const ResolveSlot& slot = requests[i];
        if (slot.phase == ResolveSlot::Phase::Running && (slot.answered || now - slot.startedAt >= kResolvePatience))
            yielding.push_back(i);
    }
    // Equal start times keep request order, which makes the plan repeatable.
    std::stable_sort(yielding.begin(), yielding.end(),
                     [&requests](std::size_t a, std::size_t b) { return requests[a].startedAt < requests[b].startedAt; });
    return yielding;
}

}  // namespace

ResolveSteps PlanResolves(const std::vector<ResolveSlot>& requests, std::chrono::steady_clock::time_point now)
{
    ResolveSteps steps;
    std::size_t running = static_cast<std::size_t>(std::count_if(
        requests.begin(), requests.end(), [](const ResolveSlot& slot) { return slot.phase == ResolveSlot::Phase::Running; }));
    const std::vector<std::size_t> yielding = Yielding(requests, now);
    std::size_t nextYielding = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].phase != ResolveSlot::Phase::Waiting)
            continue;
        if (running >= kMaxRunningResolves) {
            // With 16 running, one yielding and two waiting, the first waiting request takes the
            // yielded place and the second stops the loop here.
            if (nextYielding == yielding.size())
                break;
            steps.toEnd.push_back(yielding[nextYielding++]);
            --running;
        }
        steps.toStart.push_back(i);
        ++running;
    }
    return steps;
}
