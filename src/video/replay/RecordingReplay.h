#pragma once

#include "CVideoRenderer.h"
#include "GstRef.h"
#include "RecordingReader.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ThermalView;

// What a replay tells about the file once it has read it.
struct ReplayOpened {
    RecordingProblem problem = RecordingProblem::None;
    std::string message;  // the problem's sentence, for a message box
    int frameCount = 0;
    std::vector<std::int64_t> frameTimes;  // from the first frame
    bool hasFacts = false;
    bool readToTheEnd = true;  // false: the file is cut short (opened up to its last whole frame)
};

// The frame a replay shows now and whether it plays on.
struct ReplayPosition {
    int index = -1;
    std::int64_t timeNs = 0;
    bool playing = false;
    double speed = 1.0;
    bool atEnd = false;  // the last frame is shown and the replay stopped there
};

// Plays a recording of counts (see RecordingReader) into a video sink of the player's own
// ("vexovideosink" with the thermal view), so that the recording shows in the same view, through
// the same gain, palette and measurements as a live camera: each frame's 16-bit counts go through
// an appsrc into the sink, which maps them on its streaming thread as it maps a camera's IR raw
// frames, and the thermal view's scale follows each frame's recorded facts.
//
// Threading: made, commanded and deleted on one thread (the user-interface thread), which never
// waits on the file: the reader opens, seeks and decodes on the replay's own thread, which also
// keeps the frames' times (sleeping until the next frame is due at the chosen speed). Commands
// are queued to it; the listener hears on that thread and must not block. The sink element is
// there from construction, so a view can take it at once.
class RecordingReplay {
public:
    struct Listener {
        std::function<void(const ReplayOpened&)> opened;
        std::function<void(const ReplayPosition&)> shown;
    };

    RecordingReplay(std::string path, std::shared_ptr<ThermalView> thermal, Listener listener);
    ~RecordingReplay();
    RecordingReplay(const RecordingReplay&) = delete;
    RecordingReplay& operator=(const RecordingReplay&) = delete;

    const std::string& Path() const { return path_; }
    // The sink the frames are shown by (null when GStreamer could not make it).
    GstElement* Sink() const { return sink_.get(); }
    CVideoRenderer* Renderer() const { return renderer_; }
    // The frame shown now with its counts (see CVideoRenderer::CurrentFrame).
    CVideoRenderer::ShownFrame CurrentFrame() const;

    void Play();
    void Pause();
    void Seek(int index);
    void SeekTime(std::int64_t timeNs);
    // delta frames on (back when negative); pauses.
    void Step(int delta);
    void SetSpeed(double speed);

private:
    struct Command {
        enum class Kind { Play, Pause, Seek, SeekTime, Step, Speed } kind;
        std::int64_t value = 0;
        double speed = 1.0;
    };
    using Clock = std::chrono::steady_clock;

    void Post(Command command);
    void Run(std::stop_token stop);
    void Apply(const Command& command);
    // Reads frame index (the next one read sequentially when it follows the last) and shows it.
    bool ShowFrame(int index);
    void Push(RecordedFrame&& frame);
    void Tell();

    const std::string path_;
    std::shared_ptr<ThermalView> thermal_;
    Listener listener_;
    GstElementRef pipeline_;
    GstElementRef source_;
    GstElementRef sink_;
    CVideoRenderer* renderer_ = nullptr;  // of sink_

    std::mutex mutex_;  // guards commands_
    std::condition_variable_any wake_;
    std::deque<Command> commands_;

    // The replay's thread only.
    std::unique_ptr<RecordingReader> reader_;
    std::vector<std::int64_t> times_;
    int current_ = -1;
    bool playing_ = false;
    double speed_ = 1.0;
    int anchor_ = 0;
    Clock::time_point anchorWall_{};
    int capsWidth_ = 0;
    int capsHeight_ = 0;

    std::jthread thread_;  // last: stopped and joined first
};
