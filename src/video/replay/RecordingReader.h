#pragma once

#include "CountPlane.h"
#include "GstRef.h"
#include "RecordingFacts.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One frame of a recording read back: its 16-bit counts (rows packed), its number in the file
// (from 0), its time from the recording's first frame, and the facts recorded with it (none in a
// recording made before the facts were kept: its counts are then a plain signal).
struct RecordedFrame {
    int index = 0;
    std::int64_t timeNs = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> counts;
    std::optional<RecordingFacts> facts;

    CountPlane Plane() const { return PackedPlane(counts.data(), width, height); }
    TemperatureScale Scale() const { return facts ? facts->scale : TemperatureScale::Signal; }
    // The wall-clock capture time in milliseconds since 1970 (UTC); none when not recorded.
    std::optional<std::int64_t> CaptureUtcMs() const;
};

// Why a file cannot be read as a recording of counts.
enum class RecordingProblem {
    None,
    CannotRead,    // the file is not there or cannot be opened
    NotRecording,  // not a Matroska file, or one whose start is broken
    NoFrames,      // a Matroska file without one whole frame of video
    OtherFormat,   // video of another kind (H.264, MPEG-4, 4:2:2): no counts to measure
};

// Reads a recording of a camera's IR raw stream (Matroska, FFV1, 16-bit grey): every frame's
// counts and time, and the facts recorded beside them (see RecordingFacts.h). Opening reads the
// file once without decoding (demuxing only) to learn each frame's time and the facts; frames are
// then decoded on demand: one by number (a seek) or the next one (a step, the fast way through a
// file). A seek decodes from the key frame at or before the frame wanted (every frame of the
// recordings made now, every twelfth before: see CountsEncoder.h). A file cut short (a crash, or
// still being written) opens up to its last whole frame.
//
// Threading: one thread at a time; GStreamer's own threads stay inside.
class DecodePipeline;

class RecordingReader {
public:
    struct Opened {
        std::unique_ptr<RecordingReader> reader;  // none on a problem
        RecordingProblem problem = RecordingProblem::None;
        std::string message;  // what the problem is, in a sentence naming the file
    };
    static Opened Open(const std::string& path);
    ~RecordingReader();
    RecordingReader(const RecordingReader&) = delete;
    RecordingReader& operator=(const RecordingReader&) = delete;

    int FrameCount() const { return static_cast<int>(frameTimes_.size()); }
    // Each frame's time from the first frame, in order.
    const std::vector<std::int64_t>& FrameTimes() const { return frameTimes_; }
    // False when the demuxer stopped on an error before the file's end (a frame cut in two at
    // the end of a file cut short, or damage): the frames before it are read.
    bool ReadToTheEnd() const { return readToTheEnd_; }
    // True when the file carries facts (a recording made before carries none).
    bool HasFacts() const { return !factsByTime_.empty(); }
    // The frame at or just before timeNs from the first frame (0 before the first).
    int FrameAtTime(std::int64_t timeNs) const;

    // Frame number index (a seek, then a decode); none outside the file or on a decoding failure.
    std::optional<RecordedFrame> Frame(int index);
    // The frame after the one read last (the first frame at first); none after the last.
    std::optional<RecordedFrame> Next();
    // Frames first..last (clamped to the file) in order, each handed to each, as fast as the
    // machine allows: runs of frames from key frames on are decoded on all cores at once (by one
    // single-threaded decoder each), which keeps them busier than one decoder spreading each
    // frame's slices over them. False when a frame cannot be read (the frames handed on so far
    // stand) or each returns false. Decoders of its own: Frame and Next go on as before it.
    bool ReadInOrder(int first, int last, const std::function<bool(const RecordedFrame&)>& each);

private:
    RecordingReader() = default;
    bool StartDecoding(std::string& error);
    // Runs of frames from a key frame on, at least kRunFrames long, covering first..last: the
    // index of each run's first frame, in order.
    std::vector<int> Runs(int first, int last) const;
    // The frame of a decoded sample; none for none.
    std::optional<RecordedFrame> MakeFrame(GstSample* sample) const;
    std::optional<RecordingFacts> FactsAt(std::int64_t fileTimeNs) const;
    // The file time of the last key frame at or before fileTimeNs; kDecodeEverything for none.
    std::int64_t KeyFrameBefore(std::int64_t fileTimeNs) const;

    static constexpr std::int64_t kDecodeEverything = -1;
    static constexpr unsigned kQueued = 4;  // decoded frames held ready
    // ReadInOrder: frames decoded in turn by one decoder (at least), decoders at most (on as many
    // cores), and the longest run held whole (600 kB a frame at 640 x 480); a file with key frames
    // farther apart is read by one decoder.
    static constexpr int kRunFrames = 6;
    static constexpr int kMostDecoders = 4;
    static constexpr int kMostQueued = 32;

    std::string path_;
    std::vector<std::int64_t> frameTimes_;  // file times (as the demuxer stamps them), then made relative
    std::int64_t firstTimeNs_ = 0;
    std::vector<std::int64_t> keyFrameTimes_;  // file times, in order
    std::vector<std::pair<std::int64_t, RecordingFacts>> factsByTime_;  // file times; changes only
    bool readToTheEnd_ = false;
    // Coded frames before this file time are not decoded (read on the streaming thread, so it
    // outlives the pipeline).
    std::atomic<std::int64_t> decodeFrom_{kDecodeEverything};
    std::unique_ptr<DecodePipeline> decoding_;
    int lastIndex_ = -1;
};

// The sentence of a problem with the file at path, for messages.
std::string RecordingProblemText(RecordingProblem problem, const std::string& path, const std::string& detail);
