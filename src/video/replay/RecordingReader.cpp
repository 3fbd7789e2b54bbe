#include "RecordingReader.h"

#include "DecodePipeline.h"

#include <gst/app/gstappsink.h>
#include <gst/base/gsttypefindhelper.h>
#include <gst/video/video.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

constexpr GstClockTime kScanLimit = 300 * GST_SECOND;
constexpr std::size_t kTypeProbeBytes = 4096;

bool IsFactsPad(GstPad* pad)
{
    return g_str_has_prefix(GST_PAD_NAME(pad), "subtitle");
}

// What the demuxing pass collects on the streaming thread.
struct ScanResult {
    std::mutex mutex;
    std::vector<std::int64_t> frameTimes;       // of the counts track
    std::vector<std::int64_t> keyFrameTimes;    // of its frames that decode without those before
    std::vector<std::int64_t> otherFrameTimes;  // of the first video track, in a file without counts
    GstPad* timedPad = nullptr;                 // the pad whose frames otherFrameTimes holds
    std::vector<std::pair<std::int64_t, RecordingFacts>> facts;  // changes only
    std::string videoKind;  // the video track's media type ("video/x-ffv")
};

GstFlowReturn KeepFrameTimeIn(GstAppSink* sink, ScanResult* scan, std::vector<std::int64_t> ScanResult::*times)
{
    GstSampleRef sample(gst_app_sink_pull_sample(sink));
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    if (buffer && GST_BUFFER_PTS_IS_VALID(buffer)) {
        const auto time = static_cast<std::int64_t>(GST_BUFFER_PTS(buffer));
        std::lock_guard lock(scan->mutex);
        (scan->*times).push_back(time);
        if (times == &ScanResult::frameTimes && !GST_BUFFER_FLAG_IS_SET(buffer, GST_BUFFER_FLAG_DELTA_UNIT))
            scan->keyFrameTimes.push_back(time);
    }
    return GST_FLOW_OK;
}

GstFlowReturn KeepFrameTime(GstAppSink* sink, gpointer data)
{
    return KeepFrameTimeIn(sink, static_cast<ScanResult*>(data), &ScanResult::frameTimes);
}

GstFlowReturn KeepOtherFrameTime(GstAppSink* sink, gpointer data)
{
    return KeepFrameTimeIn(sink, static_cast<ScanResult*>(data), &ScanResult::otherFrameTimes);
}

GstFlowReturn KeepFacts(GstAppSink* sink, gpointer data)
{
    auto* scan = static_cast<ScanResult*>(data);
    GstSampleRef sample(gst_app_sink_pull_sample(sink));
    GstBuffer* buffer = sample ? gst_sample_get_buffer(sample.get()) : nullptr;
    GstMapInfo map;
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer) || !gst_buffer_map(buffer, &map, GST_MAP_READ))
        return GST_FLOW_OK;
    std::optional<RecordingFacts> facts =
        ParseRecordingFacts(std::string_view(reinterpret_cast<const char*>(map.data), map.size));
    gst_buffer_unmap(buffer, &map);
    std::lock_guard lock(scan->mutex);
    if (facts && (scan->facts.empty() || !(scan->facts.back().second == *facts)))
        scan->facts.emplace_back(static_cast<std::int64_t>(GST_BUFFER_PTS(buffer)), std::move(*facts));
    return GST_FLOW_OK;
}

// A sink for a demuxed pad that takes everything as fast as it comes.
GstElementRef FastSink(const char* factory)
{
    GstElementRef sink = MakeElement(factory);
    if (sink)
        g_object_set(sink.get(), "sync", FALSE, "async", FALSE, nullptr);
    return sink;
}

void LinkToNew(GstElement* pipeline, GstPad* pad, GstElementRef element)
{
    if (!element || !gst_bin_add(GST_BIN(pipeline), element.get()))
        return;
    GstPadRef sinkPad = Adopt(gst_element_get_static_pad(element.get(), "sink"));
    gst_pad_link(pad, sinkPad.get());
    gst_element_sync_state_with_parent(element.get());
}

void OnScanPad(GstElement* demuxer, GstPad* pad, gpointer data)
{
    auto* scan = static_cast<ScanResult*>(data);
    GstElement* pipeline = GST_ELEMENT(gst_element_get_parent(demuxer));
    GstAppSinkCallbacks callbacks{};
    GstElementRef sink;
    const bool counts = IsCountsPad(pad);
    bool timed = false;  // the first video track of a file that may hold no counts
    if (IsVideoPad(pad)) {
        std::lock_guard lock(scan->mutex);
        if (counts || scan->videoKind.empty())
            scan->videoKind = PadKind(pad);
        if (!counts && !scan->timedPad) {
            scan->timedPad = pad;
            timed = true;
        }
    }
    if (counts || timed || IsFactsPad(pad)) {
        sink = FastSink("appsink");
        callbacks.new_sample = counts ? &KeepFrameTime : timed ? &KeepOtherFrameTime : &KeepFacts;
        if (sink)
            gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, scan, nullptr);
    } else {
        sink = FastSink("fakesink");
    }
    LinkToNew(pipeline, pad, std::move(sink));
    gst_object_unref(pipeline);
}

// Waits for the end of the pipeline's stream; the error's text when it ends in one.
std::optional<std::string> RunToEnd(GstElement* pipeline)
{
    GstBusRef bus = Adopt(gst_element_get_bus(pipeline));
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus.get(), kScanLimit, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    std::optional<std::string> error;
    if (!message) {
        error = "reading it took too long";
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* gerror = nullptr;
        gst_message_parse_error(message, &gerror, nullptr);
        error = gerror ? gerror->message : "unknown error";
        g_clear_error(&gerror);
    }
    if (message)
        gst_message_unref(message);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    return error;
}

// The media type the start of the file shows ("video/x-matroska"); empty when none is known.
std::string FileKind(const std::string& path, bool& readable)
{
    std::ifstream file(path, std::ios::binary);
    readable = file.good();
    std::vector<char> start(kTypeProbeBytes);
    file.read(start.data(), static_cast<std::streamsize>(start.size()));
    const auto got = static_cast<gsize>(file.gcount());
    if (got == 0)
        return {};
    GstCapsRef caps(gst_type_find_helper_for_data(nullptr, reinterpret_cast<const guint8*>(start.data()), got, nullptr));
    if (!caps || gst_caps_get_size(caps.get()) == 0)
        return {};
    return gst_structure_get_name(gst_caps_get_structure(caps.get(), 0));
}

std::string KindName(const std::string& kind)
{
    if (kind == "video/x-h264")
        return "H.264 video";
    if (kind == "video/mpeg")
        return "MPEG-4 video";
    if (kind == "video/x-raw")
        return "uncompressed video";
    return kind;
}

}  // namespace

std::optional<std::int64_t> RecordedFrame::CaptureUtcMs() const
{
    if (!facts || facts->startUtcMs <= 0)
        return std::nullopt;
    return facts->startUtcMs + timeNs / 1'000'000;
}

std::string RecordingProblemText(RecordingProblem problem, const std::string& path, const std::string& detail)
{
    const std::string more = detail.empty() ? "" : " (" + detail + ")";
    switch (problem) {
    case RecordingProblem::None: return path + ": a recording of counts";
    case RecordingProblem::CannotRead: return path + ": cannot be read" + more;
    case RecordingProblem::NotRecording: return path + ": not a Matroska recording" + more;
    case RecordingProblem::NoFrames: return path + ": holds no whole frame of video" + more;
    case RecordingProblem::OtherFormat:
        return path + ": holds " + detail + ", not the 16-bit counts of an IR raw recording";
    }
    return path;
}

RecordingReader::Opened RecordingReader::Open(const std::string& path)
{
    gst_init(nullptr, nullptr);
    Opened opened;
    auto fail = [&](RecordingProblem problem, const std::string& detail) {
        opened.problem = problem;
        opened.message = RecordingProblemText(problem, path, detail);
        opened.reader.reset();
        return std::move(opened);
    };
    bool readable = false;
    const std::string kind = FileKind(path, readable);
    if (!readable)
        return fail(RecordingProblem::CannotRead, std::strerror(errno));
    if (kind != "video/x-matroska")
        return fail(RecordingProblem::NotRecording, kind.empty() ? "" : "the file is " + kind);

    ScanResult scan;
    GstElementRef pipeline = DemuxPipeline(path, G_CALLBACK(&OnScanPad), &scan);
    if (!pipeline)
        return fail(RecordingProblem::CannotRead, "GStreamer's Matroska demuxer is missing");
    const std::optional<std::string> error = RunToEnd(pipeline.get());
    pipeline.reset();
    if (scan.videoKind != kCountsKind)
        scan.frameTimes = std::move(scan.otherFrameTimes);
    // A Matroska file read to its end without a video track is no recording; one that breaks off
    // before its first whole frame is a recording cut off (or broken) at its start.
    if (scan.videoKind.empty() && !error)
        return fail(RecordingProblem::NotRecording, "no video track");
    if (scan.frameTimes.empty())
        return fail(RecordingProblem::NoFrames, "the file breaks off before its first frame");
    if (scan.videoKind != "video/x-ffv")
        return fail(RecordingProblem::OtherFormat, KindName(scan.videoKind));

    std::unique_ptr<RecordingReader> reader(new RecordingReader);
    reader->path_ = path;
    reader->frameTimes_ = std::move(scan.frameTimes);
    std::sort(reader->frameTimes_.begin(), reader->frameTimes_.end());
    reader->frameTimes_.erase(std::unique(reader->frameTimes_.begin(), reader->frameTimes_.end()),
                             reader->frameTimes_.end());
    reader->firstTimeNs_ = reader->frameTimes_.front();
    reader->keyFrameTimes_ = std::move(scan.keyFrameTimes);
    std::sort(reader->keyFrameTimes_.begin(), reader->keyFrameTimes_.end());
    reader->factsByTime_ = std::move(scan.facts);
    reader->readToTheEnd_ = !error.has_value();
    std::string decodeError;
    if (!reader->StartDecoding(decodeError))
        return fail(RecordingProblem::CannotRead, decodeError);
    // The first frame tells what the video holds.
    const std::optional<RecordedFrame> first = reader->Frame(0);
    if (!first)
        return fail(RecordingProblem::NoFrames, "its first frame cannot be decoded");
    if (first->counts.empty())
        return fail(RecordingProblem::OtherFormat, "colour video");
    reader->lastIndex_ = -1;  // the first step reads the first frame again
    opened.reader = std::move(reader);
    return opened;
}

bool RecordingReader::StartDecoding(std::string& error)
{
    decoding_ = DecodePipeline::Start(
        path_, [this](std::int64_t fileTimeNs) { return fileTimeNs >= decodeFrom_.load(); }, 0, kQueued, error);
    return decoding_ != nullptr;
}

RecordingReader::~RecordingReader() = default;

int RecordingReader::FrameAtTime(std::int64_t timeNs) const
{
    const auto after = std::upper_bound(frameTimes_.begin(), frameTimes_.end(), firstTimeNs_ + timeNs);
    return after == frameTimes_.begin() ? 0 : static_cast<int>(after - frameTimes_.begin()) - 1;
}

std::optional<RecordingFacts> RecordingReader::FactsAt(std::int64_t fileTimeNs) const
{
    const auto after = std::upper_bound(factsByTime_.begin(), factsByTime_.end(), fileTimeNs,
                                        [](std::int64_t time, const auto& entry) { return time < entry.first; });
    if (after == factsByTime_.begin())
        return std::nullopt;
    return std::prev(after)->second;
}

std::optional<RecordedFrame> RecordingReader::Frame(int index)
{
    if (index < 0 || index >= FrameCount())
        return std::nullopt;
    if (index != lastIndex_ + 1 || lastIndex_ < 0) {
        // To the key frame the decoding starts from, not to the frame wanted: the decoder keeps a
        // frame that starts before the position sought but lasts past it (Matroska rounds times
        // to the millisecond, a frame lasts 33.3 ms) and stamps it with the position, so the
        // frame before would come out as the one wanted. The frames up to it are read and left.
        const std::int64_t keyFrame = KeyFrameBefore(frameTimes_[index]);
        decodeFrom_.store(keyFrame);
        const std::int64_t position = keyFrame == kDecodeEverything ? frameTimes_[index] : keyFrame;
        if (!decoding_->Seek(position))
            return std::nullopt;
    }
    // Frames before the one wanted (the seek lands on it; a step may find one the file repeats).
    while (std::optional<RecordedFrame> frame = MakeFrame(decoding_->Pull().get())) {
        if (frame->index >= index) {
            lastIndex_ = frame->index;
            return frame;
        }
    }
    return std::nullopt;
}

std::int64_t RecordingReader::KeyFrameBefore(std::int64_t fileTimeNs) const
{
    const auto after = std::upper_bound(keyFrameTimes_.begin(), keyFrameTimes_.end(), fileTimeNs);
    return after == keyFrameTimes_.begin() ? kDecodeEverything : *std::prev(after);
}

std::optional<RecordedFrame> RecordingReader::Next()
{
    return Frame(lastIndex_ + 1);
}

std::vector<int> RecordingReader::Runs(int first, int last) const
{
    std::vector<int> runs;
    const std::int64_t from = KeyFrameBefore(frameTimes_[first]);
    if (from == kDecodeEverything)
        return runs;
    for (auto key = std::lower_bound(keyFrameTimes_.begin(), keyFrameTimes_.end(), from);
         key != keyFrameTimes_.end() && *key <= frameTimes_[last]; ++key) {
        const auto index = static_cast<int>(std::lower_bound(frameTimes_.begin(), frameTimes_.end(), *key) -
                                            frameTimes_.begin());
        if (runs.empty() || index - runs.back() >= kRunFrames)
            runs.push_back(index);
    }
    return runs;
}

bool RecordingReader::ReadInOrder(int first, int last, const std::function<bool(const RecordedFrame&)>& each)
{
    first = std::max(first, 0);
    last = std::min(last, FrameCount() - 1);
    if (first > last)
        return true;
    // Without key frames known, one run from the first frame, every coded frame decoded.
    const std::vector<int> keyedRuns = Runs(first, last);
    const bool keyed = !keyedRuns.empty();
    const std::vector<int> runs = keyed ? keyedRuns : std::vector<int>{first};
    const auto runEnd = [&runs, last](std::size_t r) { return r + 1 < runs.size() ? runs[r + 1] : last + 1; };
    int longest = 0;
    for (std::size_t r = 0; r < runs.size(); ++r)
        longest = std::max(longest, runEnd(r) - runs[r]);
    // One decoder (its slices on every core) where runs cannot go on side by side: too few, or
    // too long to be held while another decoder's run is read (key frames far apart).
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const bool sideBySide = runs.size() >= 2 && longest < kMostQueued;
    const int decoders = sideBySide ? std::min(cores, kMostDecoders) : 1;

    // Decoder d decodes runs d, d + decoders, ...; each drops the others' frames before decoding.
    std::vector<std::int64_t> runTimes;
    for (int run : runs)
        runTimes.push_back(frameTimes_[run]);
    const std::int64_t from = runTimes.front();
    const std::int64_t stop = frameTimes_[last] + 1;
    const auto runOf = [runTimes](std::int64_t fileTimeNs) {
        return static_cast<int>(std::upper_bound(runTimes.begin(), runTimes.end(), fileTimeNs) - runTimes.begin()) - 1;
    };
    std::vector<std::unique_ptr<DecodePipeline>> decoding;
    for (int d = 0; d < decoders; ++d) {
        DecodePipeline::Filter mine;
        if (keyed)
            mine = [runOf, d, decoders, from, stop](std::int64_t fileTimeNs) {
                return fileTimeNs >= from && fileTimeNs < stop && runOf(fileTimeNs) % decoders == d;
            };
        // Room for a whole run ahead, so that each decoder goes on while the other's run is read.
        const auto queued = sideBySide ? static_cast<unsigned>(longest + 1) : kQueued;
        std::string error;
        decoding.push_back(DecodePipeline::Start(path_, mine, sideBySide ? std::max(1, cores / decoders) : 0,
                                                 queued, error));
        if (!decoding.back() || !decoding.back()->Seek(from, stop))
            return false;
    }
    int next = first;
    for (std::size_t r = 0; r < runs.size() && next <= last; ++r) {
        DecodePipeline& decoder = *decoding[r % static_cast<std::size_t>(decoders)];
        while (next < runEnd(r)) {
            const std::optional<RecordedFrame> frame = MakeFrame(decoder.Pull().get());
            if (!frame || frame->index >= runEnd(r))
                return false;
            if (frame->index < next)
                continue;  // before the range, or one the file repeats
            next = frame->index + 1;
            if (!each(*frame))
                return false;
        }
    }
    return next > last;
}

std::optional<RecordedFrame> RecordingReader::MakeFrame(GstSample* sample) const
{
    if (!sample)
        return std::nullopt;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstVideoInfo info;
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer) || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return std::nullopt;
    RecordedFrame frame;
    const auto fileTime = static_cast<std::int64_t>(GST_BUFFER_PTS(buffer));
    const auto at = std::lower_bound(frameTimes_.begin(), frameTimes_.end(), fileTime);
    frame.index = static_cast<int>(at - frameTimes_.begin());
    frame.timeNs = fileTime - firstTimeNs_;
    frame.facts = FactsAt(fileTime);
    if (GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_GRAY16_LE)
        return frame;  // no counts: another kind of video
    GstVideoFrame mapped;
    if (!gst_video_frame_map(&mapped, &info, buffer, GST_MAP_READ))
        return std::nullopt;
    frame.width = GST_VIDEO_FRAME_WIDTH(&mapped);
    frame.height = GST_VIDEO_FRAME_HEIGHT(&mapped);
    frame.counts.resize(static_cast<std::size_t>(frame.width) * frame.height);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&mapped, 0);
    const auto* pixels = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped, 0));
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(&frame.counts[static_cast<std::size_t>(y) * frame.width], pixels + static_cast<std::ptrdiff_t>(y) * stride,
                    static_cast<std::size_t>(frame.width) * sizeof(std::uint16_t));
    gst_video_frame_unmap(&mapped);
    return frame;
}
