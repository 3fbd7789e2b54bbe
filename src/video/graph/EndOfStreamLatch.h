#pragma once

#include "GstRef.h"

#include <functional>
#include <memory>
#include <stop_token>

// Watches one pad for its first buffer and for the end of stream, so that a thread can wait until a file
// writer has been given everything before its graph is stopped.
//
// Threading: the event passes the pad on a streaming thread, which opens the latch; Wait blocks
// the calling thread for at most its time limit. The probe goes with the latch.
class EndOfStreamLatch {
public:
    explicit EndOfStreamLatch(GstPad* pad);
    ~EndOfStreamLatch();
    EndOfStreamLatch(const EndOfStreamLatch&) = delete;
    EndOfStreamLatch& operator=(const EndOfStreamLatch&) = delete;

    // How long a wait goes on after a stop request, at most.
    static constexpr int kGraceAfterStopMs = 500;

    // True once the end of stream has passed the pad, waiting at most timeoutMs for it, and at
    // most kGraceAfterStopMs once stop is requested.
    bool Wait(int timeoutMs, std::stop_token stop = {});
    // True once a buffer has passed the pad, waiting as Wait does.
    bool WaitForData(int timeoutMs, std::stop_token stop = {});

    struct State;

private:
    bool WaitUntil(int timeoutMs, std::stop_token stop, const std::function<bool()>& passed);

    GstPadRef pad_;
    gulong probe_ = 0;
    std::shared_ptr<State> state_;
};
