#pragma once

#include <cstdint>

// Tells when a playing stream is lost and when to try the camera again: frames that stop for
// longer than three frame periods (at least kLeastSilenceMs; the first frame gets
// kFirstFrameGraceMs) or a graph that ended make the stream lost; tries then follow with a
// growing pause (1, 2, 4, 8, then every 15 seconds) until one plays again. A graph that did not
// start playing at all (the camera did not answer) is tried again the same way. A paused or
// stopped graph is not watched: the caller says Idle.
//
// Threading: a plain value, used on the user-interface thread; times are steady milliseconds.
class StreamWatch {
public:
    static constexpr std::int64_t kLeastSilenceMs = 2000;
    static constexpr std::int64_t kFirstFrameGraceMs = 5000;

    enum class Action { None, ReportLost, Retry };

    // A graph started playing at nowMs with frames due every 1/frameRate seconds (0: unknown).
    void Playing(std::int64_t nowMs, double frameRate);
    // The graph ended (an error, or the camera ended its session).
    void Ended();
    // A graph built at nowMs did not start playing: tries follow as for a lost stream.
    void StartFailed(std::int64_t nowMs);
    // Nothing to watch: stopped, paused, or no camera.
    void Idle();
    // A try did not bring the stream back.
    void RetryFailed(std::int64_t nowMs);

    // What to do now, given the frames that have arrived so far in the current graph.
    Action Tick(std::int64_t nowMs, std::uint64_t framesArrived);

    bool IsLost() const { return phase_ == Phase::Lost || phase_ == Phase::Ending; }
    // How long no frame has arrived, at the moment the stream was found lost.
    std::int64_t SilenceMs() const { return silenceMs_; }
    // The pause before the try after tries failed ones.
    static std::int64_t RetryDelayMs(int tries);

private:
    enum class Phase { Idle, Watching, Ending, Lost };
    std::int64_t SilenceLimitMs() const;

    Phase phase_ = Phase::Idle;
    double frameRate_ = 0;
    std::uint64_t framesSeen_ = 0;
    bool sawFrame_ = false;
    std::int64_t lastFrameAtMs_ = 0;
    std::int64_t silenceMs_ = 0;
    int tries_ = 0;
    std::int64_t nextTryAtMs_ = 0;
};
