#pragma once

#include "GstRef.h"

#include <memory>

// Watches one pad for its first buffer and for the end of stream, so that the user-interface thread can wait until a file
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

    // True once the end of stream has passed the pad, waiting at most timeoutMs for it.
    bool Wait(int timeoutMs);
    // True once a buffer has passed the pad, waiting at most timeoutMs for one.
    bool WaitForData(int timeoutMs);

    struct State;

private:
    GstPadRef pad;
    gulong probe = 0;
    std::shared_ptr<State> state;
};
