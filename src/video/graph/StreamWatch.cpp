/*
 * Steps a small state machine from the times and frame counts its caller passes in; it reads no
 * clock itself. Playing starts the watch, and Tick, called repeatedly, turns silence or a call of
 * Ended into one ReportLost and later into Retry. The caller answers a try with Playing, which
 * starts a new watch, or with RetryFailed, which sets the next and longer wait.
 */
#include "StreamWatch.h"

#include <algorithm>
#include <iterator>

std::int64_t StreamWatch::RetryDelayMs(int tries)
{
    constexpr std::int64_t kDelays[] = {1000, 2000, 4000, 8000, 15000};
    constexpr int kLast = static_cast<int>(std::size(kDelays)) - 1;
    // Held within the table: 7 tries use the last entry, 15000, and a negative count uses the
    // first, 1000.
    return kDelays[std::clamp(tries, 0, kLast)];
}

void StreamWatch::Playing(std::int64_t nowMs, double rate)
{
    phase_ = Phase::Watching;
    frameRate_ = rate;
    framesSeen_ = 0;
    sawFrame_ = false;
    lastFrameAtMs_ = nowMs;
    silenceMs_ = 0;
    tries_ = 0;
}

void StreamWatch::Ended()
{
    // Only a watched stream can end, so an end heard while idle or already lost causes no further
    // report.
    if (phase_ == Phase::Watching)
        phase_ = Phase::Ending;
}

void StreamWatch::StartFailed(std::int64_t nowMs)
{
    phase_ = Phase::Lost;
    silenceMs_ = 0;
    tries_ = 0;
    nextTryAtMs_ = nowMs + RetryDelayMs(0);
}

void StreamWatch::Idle()
{
    phase_ = Phase::Idle;
    tries_ = 0;
}

void StreamWatch::RetryFailed(std::int64_t nowMs)
{
    if (phase_ != Phase::Lost)
        return;
    // Raised before the delay is looked up: the first try came after 1000 ms, and its failure
    // makes the next wait 2000 ms.
    ++tries_;
    nextTryAtMs_ = nowMs + RetryDelayMs(tries_);
}

std::int64_t StreamWatch::SilenceLimitMs() const
{
    // Three periods in milliseconds: 3000 at 1 frame per second, but 100 at 30, which the next
    // line raises to 2000. An unknown rate gives 0 and so 2000 as well.
    const std::int64_t periods = frameRate_ > 0 ? static_cast<std::int64_t>(3000.0 / frameRate_) : 0;
    const std::int64_t limit = std::max(periods, kLeastSilenceMs);
    return sawFrame_ ? limit : std::max(limit, kFirstFrameGraceMs);
}

StreamWatch::Action StreamWatch::Tick(std::int64_t nowMs, std::uint64_t framesArrived)
{
    switch (phase_) {
    case Phase::Idle:
        return Action::None;
    case Phase::Watching:
        if (framesArrived != framesSeen_) {
            framesSeen_ = framesArrived;
            sawFrame_ = true;
            lastFrameAtMs_ = nowMs;
            return Action::None;
        }
        if (nowMs - lastFrameAtMs_ <= SilenceLimitMs())
            return Action::None;
        break;
    case Phase::Ending:
        break;
    case Phase::Lost:
        // Once the time is reached, each tick answers Retry until RetryFailed moves the time or
        // another call leaves this phase.
        return nowMs >= nextTryAtMs_ ? Action::Retry : Action::None;
    }
    // Reached after too long a silence, or at the first tick after Ended. Entering Lost here keeps
    // the next tick from reporting the same loss again.
    phase_ = Phase::Lost;
    silenceMs_ = nowMs - lastFrameAtMs_;
    tries_ = 0;
    nextTryAtMs_ = nowMs + RetryDelayMs(0);
    return Action::ReportLost;
}
