/*
 * Turns what passes a pad into two flags that another thread can wait for. The probe sets a flag
 * under the mutex and wakes the waiters; both waits sleep on the same condition variable, each
 * testing its own flag.
 */
#include "EndOfStreamLatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// Held by shared_ptr, with a second reference owned by the probe, so a callback still running on a
// streaming thread keeps it alive while the latch is destroyed.
struct EndOfStreamLatch::State {
    std::mutex mutex;
    std::condition_variable passed;
    bool ended = false;
    bool data = false;
};

namespace {

GstPadProbeReturn OnPassing(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    const bool buffer = (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_BUFFER) != 0;
    if (!buffer && GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS)
        return GST_PAD_PROBE_OK;
    auto& state = **static_cast<std::shared_ptr<EndOfStreamLatch::State>*>(data);
    std::lock_guard lock(state.mutex);
    (buffer ? state.data : state.ended) = true;
    state.passed.notify_all();
    return GST_PAD_PROBE_OK;
}

}  // namespace

EndOfStreamLatch::EndOfStreamLatch(GstPad* watched) : pad(AddRef(watched)), state(std::make_shared<State>())
{
    probe = gst_pad_add_probe(pad.get(),
                              static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
                              &OnPassing,
                              new std::shared_ptr<State>(state),
                              [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
}

EndOfStreamLatch::~EndOfStreamLatch()
{
    if (probe)
        gst_pad_remove_probe(pad.get(), probe);
}

bool EndOfStreamLatch::Wait(int timeoutMs)
{
    std::unique_lock lock(state->mutex);
    // The flag is not reset, so a wait that starts after the event returns at once; a timeout
    // returns false.
    return state->passed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state->ended; });
}

bool EndOfStreamLatch::WaitForData(int timeoutMs)
{
    std::unique_lock lock(state->mutex);
    return state->passed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return state->data; });
}
