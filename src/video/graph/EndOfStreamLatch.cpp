/*
 * A pad probe records in a shared state that a buffer or the end of stream has passed, and waiting
 * threads sleep on that state's condition variable until their flag is set. The flags are only
 * ever set, so a wait begun after the event returns at once. Both public waits go through one
 * routine and differ only in the flag they test.
 */
#include "EndOfStreamLatch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

struct EndOfStreamLatch::State {
    std::mutex mutex;
    std::condition_variable_any passed;
    bool ended = false;
    bool data = false;
};

namespace {

GstPadProbeReturn OnPassing(GstPad*, GstPadProbeInfo* info, gpointer data)
{
    // The probe's mask admits only buffers and downstream events, so what is not a buffer can be
    // read as an event.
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

EndOfStreamLatch::EndOfStreamLatch(GstPad* watched) : pad_(AddRef(watched)), state_(std::make_shared<State>())
{
    // The probe owns a heap-allocated shared_ptr, deleted by the notify function when GStreamer
    // lets go of the probe, so the state lives as long as the callback may need it.
    probe_ = gst_pad_add_probe(pad_.get(),
                              static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_BUFFER),
                              &OnPassing,
                              new std::shared_ptr<State>(state_),
                              [](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
}

EndOfStreamLatch::~EndOfStreamLatch()
{
    if (probe_)
        gst_pad_remove_probe(pad_.get(), probe_);
}

bool EndOfStreamLatch::Wait(int timeoutMs, std::stop_token stop)
{
    return WaitUntil(timeoutMs, stop, [this] { return state_->ended; });
}

bool EndOfStreamLatch::WaitForData(int timeoutMs, std::stop_token stop)
{
    return WaitUntil(timeoutMs, stop, [this] { return state_->data; });
}

bool EndOfStreamLatch::WaitUntil(int timeoutMs, std::stop_token stop, const std::function<bool()>& passed)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(state_->mutex);
    if (state_->passed.wait_until(lock, stop, deadline, passed))
        return true;
    if (!stop.stop_requested())
        return false;
    // Asked to stop: what is on its way gets a short while still, so that a file being
    // finished is finished when it can be.
    const Clock::time_point grace = std::min(deadline, Clock::now() + std::chrono::milliseconds(kGraceAfterStopMs));
    // No stop token here: with stop already requested, that overload would return at once. With a
    // 2000 ms limit and a stop after 1800 ms, this wait ends at 2000, not 2300.
    return state_->passed.wait_until(lock, grace, passed);
}
