#include "StreamWatch.h"

#include <algorithm>
#include <iterator>

std::int64_t StreamWatch::RetryDelayMs(int tries)
{
    constexpr std::int64_t kDelays[] = {1000, 2000, 4000, 8000, 15000};
    constexpr int kLast = static_cast<int>(std::size(kDelays)) - 1;
    return kDelays[std::clamp(tries, 0, kLast)];
}

void StreamWatch::Playing(std::int64_t nowMs, double rate)
{
    phase = Phase::Watching;
    frameRate = rate;
    framesSeen = 0;
    sawFrame = false;
    lastFrameAtMs = nowMs;
    silenceMs = 0;
    tries = 0;
}

void StreamWatch::Ended()
{
    if (phase == Phase::Watching)
        phase = Phase::Ending;
}

void StreamWatch::StartFailed(std::int64_t nowMs)
{
    phase = Phase::Lost;
    silenceMs = 0;
    tries = 0;
    nextTryAtMs = nowMs + RetryDelayMs(0);
}

void StreamWatch::Idle()
{
    phase = Phase::Idle;
    tries = 0;
}

void StreamWatch::RetryFailed(std::int64_t nowMs)
{
    if (phase != Phase::Lost)
        return;
    ++tries;
    nextTryAtMs = nowMs + RetryDelayMs(tries);
}

std::int64_t StreamWatch::SilenceLimitMs() const
{
    const std::int64_t periods = frameRate > 0 ? static_cast<std::int64_t>(3000.0 / frameRate) : 0;
    const std::int64_t limit = std::max(periods, kLeastSilenceMs);
    return sawFrame ? limit : std::max(limit, kFirstFrameGraceMs);
}

StreamWatch::Action StreamWatch::Tick(std::int64_t nowMs, std::uint64_t framesArrived)
{
    switch (phase) {
    case Phase::Idle:
        return Action::None;
    case Phase::Watching:
        if (framesArrived != framesSeen) {
            framesSeen = framesArrived;
            sawFrame = true;
            lastFrameAtMs = nowMs;
            return Action::None;
        }
        if (nowMs - lastFrameAtMs <= SilenceLimitMs())
            return Action::None;
        break;
    case Phase::Ending:
        break;
    case Phase::Lost:
        return nowMs >= nextTryAtMs ? Action::Retry : Action::None;
    }
    phase = Phase::Lost;
    silenceMs = nowMs - lastFrameAtMs;
    tries = 0;
    nextTryAtMs = nowMs + RetryDelayMs(0);
    return Action::ReportLost;
}
