/*
 * Logs stop and play requests in order and keeps a stopped flag, initially true;
 * PlaySelectedDevice leaves that flag alone, so only SetStopped(false) clears it.
 */
#pragma once

#include "IPlayback.h"

#include <string>
#include <vector>

// Records the playback calls in order ("stop", "play").
class FakePlayback : public IPlayback {
public:
    void OnStop() override
    {
        calls.push_back("stop");
        stopped_ = true;
    }
    void PlaySelectedDevice() override { calls.push_back("play"); }
    void SetStopped(bool stopped) override { stopped_ = stopped; }
    bool IsStopped() const override { return stopped_; }

    std::vector<std::string> calls;

private:
    bool stopped_ = true;
};
