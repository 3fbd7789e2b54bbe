/*
 * Drives an appsrc linked to the video sink from one thread. The public calls only queue commands;
 * that thread opens the file, applies them, sleeps until the next frame is due, decodes it and
 * pushes its counts. Due times count from an anchor: a frame number and the steady-clock moment
 * that goes with it, set anew by each command. The mutex guards the command queue alone, as
 * position, speed and play state belong to the replay's thread, and the listener is called with
 * the mutex released.
 */
#include "RecordingReplay.h"

#include "ReplaySchedule.h"
#include "ThermalView.h"

#include <gst/app/gstappsrc.h>

#include <algorithm>

RecordingReplay::RecordingReplay(std::string path, std::shared_ptr<ThermalView> thermal, Listener listener)
    : path_(std::move(path)), thermal_(std::move(thermal)), listener_(std::move(listener))
{
    gst_init(nullptr, nullptr);
    pipeline_ = Adopt(gst_pipeline_new("Recording Replay"));
    // A new pipeline comes with a floating reference; sinking it makes it the full reference that
    // pipeline_ holds.
    gst_object_ref_sink(pipeline_.get());
    GstElementRef source = MakeElement("appsrc", "Recording");
    sink_ = CVideoRenderer::Make("Video Renderer", thermal_);
    renderer_ = sink_ ? CVideoRenderer::Of(sink_.get()) : nullptr;
    if (source && sink_ && gst_bin_add(GST_BIN(pipeline_.get()), AddRef(source.get()).release()) &&
        gst_bin_add(GST_BIN(pipeline_.get()), AddRef(sink_.get()).release()) &&
        gst_element_link(source.get(), sink_.get())) {
        // source_ is set only once both elements are in the pipeline and linked, so a null source_
        // tells Run that nothing can be shown.
        source_ = std::move(source);
        // Frames are shown as they come: the replay's thread keeps their times itself.
        renderer_->SetSync(false);
        // With "block" on, a push waits while the queue is full, which keeps decoding from running
        // ahead of the sink.
        g_object_set(source_.get(), "format", GST_FORMAT_TIME, "is-live", FALSE, "block", TRUE, nullptr);
    }
    // Started last: Run reads the pipeline, source_ and renderer settings made above without a
    // lock.
    thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

RecordingReplay::~RecordingReplay()
{
    thread_.request_stop();
    wake_.notify_all();
    // A push waiting for room in the source returns once the graph stops.
    if (pipeline_)
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    if (thread_.joinable())
        thread_.join();
    // Run may have set the graph to PLAYING after the first change to NULL. Once the thread is
    // joined nobody else changes the state, and elements must be in NULL when they are freed.
    if (pipeline_)
        gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
}

CVideoRenderer::ShownFrame RecordingReplay::CurrentFrame() const
{
    return renderer_ ? renderer_->CurrentFrame() : CVideoRenderer::ShownFrame{};
}

void RecordingReplay::Play() { Post({Command::Kind::Play}); }
void RecordingReplay::Pause() { Post({Command::Kind::Pause}); }
void RecordingReplay::Seek(int index) { Post({Command::Kind::Seek, index}); }
void RecordingReplay::SeekTime(std::int64_t timeNs) { Post({Command::Kind::SeekTime, timeNs}); }
void RecordingReplay::Step(int delta) { Post({Command::Kind::Step, delta}); }
void RecordingReplay::SetSpeed(double speed) { Post({Command::Kind::Speed, 0, speed}); }

void RecordingReplay::Post(Command command)
{
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
    }
    // Notified after the lock is released, so the woken thread does not run straight into a held
    // mutex.
    wake_.notify_all();
}

void RecordingReplay::Run(std::stop_token stop)
{
    RecordingReader::Opened opened = RecordingReader::Open(path_);
    ReplayOpened told;
    told.problem = opened.problem;
    told.message = opened.message;
    if (opened.reader) {
        reader_ = std::move(opened.reader);
        times_ = reader_->FrameTimes();
        told.frameCount = reader_->FrameCount();
        told.frameTimes = times_;
        told.hasFacts = reader_->HasFacts();
        told.readToTheEnd = reader_->ReadToTheEnd();
    }
    // The file is readable but there is no graph to show it in. Dropping the reader ends the
    // thread below, after the listener has heard the reason.
    if (reader_ && !source_) {
        told.problem = RecordingProblem::CannotRead;
        told.message = "The recording " + path_ + " cannot be shown: the video sink could not be made.";
        reader_.reset();
    }
    if (listener_.opened)
        listener_.opened(told);
    if (!reader_)
        return;
    gst_element_set_state(pipeline_.get(), GST_STATE_PLAYING);
    if (!ShowFrame(0))
        return;
    // The replay starts playing by itself, with frame 0 as the anchor.
    playing_ = true;
    anchor_ = 0;
    anchorWall_ = Clock::now();
    Tell();

    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        const bool waitsForFrame = playing_ && current_ + 1 < static_cast<int>(times_.size());
        // An absolute moment counted from the anchor, so the time spent decoding does not add up
        // from frame to frame. With frames at 0, 40 and 80 ms, anchor 0 and speed 1, frame 2 is
        // due 80 ms after anchorWall_ however long frame 1 took. When the replay is late the
        // moment is already past and the next frame follows without a wait.
        const auto due = anchorWall_ + std::chrono::nanoseconds(WallTimeUntil(times_, anchor_, current_ + 1, speed_));
        const auto hasCommand = [this] { return !commands_.empty(); };
        // Ends on a command, on a stop request or when the frame is due; paused or at the end,
        // only the first two can end the wait.
        if (waitsForFrame)
            wake_.wait_until(lock, stop, due, hasCommand);
        else
            wake_.wait(lock, stop, hasCommand);
        if (stop.stop_requested())
            break;
        if (!commands_.empty()) {
            // The whole queue is taken in one swap and applied unlocked, because Apply may decode
            // or wait in a push and Post must not be held up by that. The listener hears one
            // position for the batch.
            std::deque<Command> taken;
            taken.swap(commands_);
            lock.unlock();
            for (const Command& command : taken)
                Apply(command);
            Tell();
            lock.lock();
            continue;
        }
        // No command came: show a frame only if one was awaited and its time has really come,
        // otherwise wait again.
        if (!waitsForFrame || Clock::now() < due)
            continue;
        lock.unlock();
        // Every frame in turn: a replay that cannot keep up runs slower rather than skipping.
        if (!ShowFrame(current_ + 1))
            playing_ = false;
        // Stopping here makes Tell report atEnd together with the last frame.
        if (current_ + 1 >= static_cast<int>(times_.size()))
            playing_ = false;
        Tell();
        lock.lock();
    }
    lock.unlock();
    reader_.reset();
}

void RecordingReplay::Apply(const Command& command)
{
    const int count = static_cast<int>(times_.size());
    switch (command.kind) {
    case Command::Kind::Play:
        // In a recording of one frame, frame 0 is already shown, so this does nothing and the
        // check after the switch stops the replay again.
        if (current_ + 1 >= count)
            ShowFrame(0);  // from the start again once the end was reached
        playing_ = true;
        break;
    case Command::Kind::Pause:
        playing_ = false;
        break;
    case Command::Kind::Seek:
        // A delta of 0 makes StepTarget a plain clamp: 500 in a recording of 100 frames shows
        // frame 99. playing_ is left alone, so a seek during play carries on from the new frame.
        ShowFrame(StepTarget(static_cast<int>(command.value), 0, count));
        break;
    case Command::Kind::SeekTime:
        ShowFrame(reader_->FrameAtTime(command.value));
        break;
    case Command::Kind::Step:
        playing_ = false;
        ShowFrame(StepTarget(current_, static_cast<int>(command.value), count));
        break;
    case Command::Kind::Speed:
        speed_ = ClampReplaySpeed(command.speed);
        break;
    }
    // Nothing plays on after the last frame, however it was reached.
    if (current_ + 1 >= count)
        playing_ = false;
    // The times of later frames count from the frame shown now.
    anchor_ = std::max(current_, 0);
    // Every command restarts the wait for the next frame. After a Pause 30 ms into a 40 ms gap,
    // Play at speed 1 waits the full 40 ms again.
    anchorWall_ = Clock::now();
}

bool RecordingReplay::ShowFrame(int index)
{
    if (index < 0)
        return false;
    // The frame is already in the sink: neither decoded nor pushed again.
    if (index == current_)
        return true;
    // Next() goes on from the frame the reader read last, which matches current_ because the
    // replay reads its frames only here. On a failed read current_ keeps the frame still shown.
    std::optional<RecordedFrame> frame = index == current_ + 1 ? reader_->Next() : reader_->Frame(index);
    if (!frame)
        return false;
    current_ = frame->index;
    Push(std::move(*frame));
    return true;
}

void RecordingReplay::Push(RecordedFrame&& frame)
{
    // True for the first frame too, as the stored size starts at 0 by 0. At 640 by 480 the queue
    // limit set below is 307,200 counts times 2 bytes times 2 frames, 1,228,800 bytes.
    if (frame.width != capsWidth_ || frame.height != capsHeight_) {
        capsWidth_ = frame.width;
        capsHeight_ = frame.height;
        // A frame rate of 0/1 means a variable rate: the replay's thread paces the frames and the
        // buffers carry no times.
        GstCapsRef caps(gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "GRAY16_LE", "width", G_TYPE_INT,
                                            frame.width, "height", G_TYPE_INT, frame.height, "framerate",
                                            GST_TYPE_FRACTION, 0, 1, nullptr));
        gst_app_src_set_caps(GST_APP_SRC(source_.get()), caps.get());
        // Two frames wait at most: a seek shows at once.
        g_object_set(source_.get(), "max-bytes", static_cast<guint64>(frame.counts.size()) * 2 * 2, nullptr);
    }
    // The scale of the camera's table when the frame was taken (plain signal without facts).
    thermal_->SetScale(frame.Scale());
    // The buffer takes the counts over (no copy of the frame): they are freed with it.
    auto* counts = new std::vector<std::uint16_t>(std::move(frame.counts));
    // The buffer points into the vector's memory, so the vector lives on the heap until GStreamer
    // drops the last reference and calls the lambda. The counts are moved out only after the size
    // block above has used their number.
    GstBuffer* buffer = gst_buffer_new_wrapped_full(
        static_cast<GstMemoryFlags>(0), counts->data(), counts->size() * sizeof(std::uint16_t), 0,
        counts->size() * sizeof(std::uint16_t), counts,
        [](gpointer data) { delete static_cast<std::vector<std::uint16_t>*>(data); });
    // Takes over the buffer, also when it is refused because the graph has stopped. Waits here
    // while the queue is full.
    gst_app_src_push_buffer(GST_APP_SRC(source_.get()), buffer);
}

void RecordingReplay::Tell()
{
    if (!listener_.shown)
        return;
    ReplayPosition position;
    position.index = current_;
    // Before any frame is shown current_ is -1, and the time is given as 0.
    position.timeNs = current_ >= 0 && current_ < static_cast<int>(times_.size()) ? times_[current_] : 0;
    position.playing = playing_;
    position.speed = speed_;
    position.atEnd = !playing_ && current_ + 1 >= static_cast<int>(times_.size());
    listener_.shown(position);
}
