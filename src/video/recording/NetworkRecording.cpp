#include "NetworkRecording.h"

#include "CountsEncoder.h"
#include "RunningTime.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <filesystem>
#include <string_view>

namespace {

constexpr gint64 kClusterNs = 1'000'000'000;
constexpr int kFileSinkUnbuffered = 2;

std::vector<const char*> CodingChain(NetworkRecording::Coding coding)
{
    switch (coding) {
    case NetworkRecording::Coding::H264: return {"queue", "h264parse", "matroskamux", "filesink"};
    case NetworkRecording::Coding::Mpeg4: return {"queue", "mpeg4videoparse", "matroskamux", "filesink"};
    case NetworkRecording::Coding::Raw: return {"queue", "videoconvert", kCountsEncoderFactory, "matroskamux", "filesink"};
    }
    return {};
}

}  // namespace

// Drops coded frames until the first key frame, so that the file starts with a decodable one
// (raw frames are all key frames), and tells when that frame has come.
GstPadProbeReturn NetworkRecording::GateToKeyFrame(GstPad*, GstPadProbeInfo* info, gpointer begun)
{
    if (GST_BUFFER_FLAG_IS_SET(GST_PAD_PROBE_INFO_BUFFER(info), GST_BUFFER_FLAG_DELTA_UNIT))
        return GST_PAD_PROBE_DROP;
    static_cast<std::shared_ptr<std::atomic<bool>>*>(begun)->get()->store(true);
    return GST_PAD_PROBE_REMOVE;
}

// Gives a frame that arrives without a presentation time the moment it arrived (some depayloaders
// leave MPEG-4 frames unstamped), as the muxer drops unstamped frames.
GstPadProbeReturn NetworkRecording::StampUnstamped(GstPad* pad, GstPadProbeInfo* info, gpointer)
{
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (GST_BUFFER_PTS_IS_VALID(buffer))
        return GST_PAD_PROBE_OK;
    const std::optional<GstClockTime> now = RunningTimeNow(GST_PAD_PARENT(pad));
    if (!now)
        return GST_PAD_PROBE_OK;
    buffer = gst_buffer_make_writable(buffer);
    GST_BUFFER_PTS(buffer) = *now;
    if (!GST_BUFFER_DTS_IS_VALID(buffer))
        GST_BUFFER_DTS(buffer) = GST_BUFFER_PTS(buffer);
    GST_PAD_PROBE_INFO_DATA(info) = buffer;
    return GST_PAD_PROBE_OK;
}

// Depayloaded streams say 0/1 frames per second, and the file would tell players so: the caps
// reaching the muxer get the stream's rate when they carry none of their own.
GstPadProbeReturn NetworkRecording::StampFrameRate(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    auto* recording = static_cast<NetworkRecording*>(self);
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_CAPS || recording->rateNumerator_ <= 0)
        return GST_PAD_PROBE_OK;
    GstCaps* caps = nullptr;
    gst_event_parse_caps(event, &caps);
    const GstStructure* structure = gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
    int numerator = 0;
    int denominator = 1;
    if (!structure || (gst_structure_get_fraction(structure, "framerate", &numerator, &denominator) && numerator > 0))
        return GST_PAD_PROBE_OK;
    GstCaps* stamped = gst_caps_copy(caps);
    gst_caps_set_simple(stamped, "framerate", GST_TYPE_FRACTION, recording->rateNumerator_,
                        recording->rateDenominator_, nullptr);
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = gst_event_new_caps(stamped);
    gst_caps_unref(stamped);
    return GST_PAD_PROBE_OK;
}

// The running time of a frame passing pad (what the muxer orders its tracks by; the tracks the
// recording makes itself are stamped with it); the moment it passes for an unstamped frame.
static GstClockTime FrameRunningTime(GstPad* pad, GstBuffer* frame)
{
    GstClockTime runningTime = GST_CLOCK_TIME_NONE;
    if (GstEvent* segmentEvent = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0)) {
        const GstSegment* segment = nullptr;
        gst_event_parse_segment(segmentEvent, &segment);
        if (GST_BUFFER_PTS_IS_VALID(frame))
            runningTime = gst_segment_to_running_time(segment, GST_FORMAT_TIME, GST_BUFFER_PTS(frame));
        gst_event_unref(segmentEvent);
    }
    if (runningTime == GST_CLOCK_TIME_NONE)
        runningTime = RunningTimeNow(GST_PAD_PARENT(pad)).value_or(GST_CLOCK_TIME_NONE);
    return runningTime;
}

// Puts the facts in force ahead of each frame on the facts track, stamped with the frame's
// running time less a millisecond (the file's time unit), so that the muxer writes them first
// and a reader holds a frame's facts before the frame itself.
GstPadProbeReturn NetworkRecording::WriteFacts(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    auto* recording = static_cast<NetworkRecording*>(self);
    // An unstamped frame gets the moment it arrived (StampUnstamped), so its facts do too.
    const GstClockTime runningTime = FrameRunningTime(pad, GST_PAD_PROBE_INFO_BUFFER(info));
    if (runningTime == GST_CLOCK_TIME_NONE)
        return GST_PAD_PROBE_OK;
    const std::string text = RecordingFactsText(recording->facts_());
    GstBuffer* block = gst_buffer_new_memdup(text.data(), text.size());
    GST_BUFFER_PTS(block) = runningTime >= GST_MSECOND ? runningTime - GST_MSECOND : 0;
    GST_BUFFER_DURATION(block) = GST_MSECOND;
    gst_app_src_push_buffer(GST_APP_SRC(recording->factsSource_.get()), block);
    return GST_PAD_PROBE_OK;
}

// Hands each counts frame, as it enters the branch, to the picture track (see PictureTrack.h).
// A stream that turns out not to be 16-bit counts ends the track at once: the muxer waits for
// every track, and an empty one must not hold the counts back.
GstPadProbeReturn NetworkRecording::FeedPicture(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    auto* recording = static_cast<NetworkRecording*>(self);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstVideoInfo video;
    const bool counts = caps && gst_video_info_from_caps(&video, caps) &&
                        GST_VIDEO_INFO_FORMAT(&video) == GST_VIDEO_FORMAT_GRAY16_LE;
    GstBuffer* frame = GST_PAD_PROBE_INFO_BUFFER(info);
    const GstClockTime runningTime = counts ? FrameRunningTime(pad, frame) : GST_CLOCK_TIME_NONE;
    if (runningTime != GST_CLOCK_TIME_NONE)
        recording->picture_->Push(frame, caps, runningTime);
    if (caps)
        gst_caps_unref(caps);
    if (counts)
        return GST_PAD_PROBE_OK;
    recording->picture_->End();
    return GST_PAD_PROBE_REMOVE;
}

bool NetworkRecording::AddFactsTrack(GstElement* muxer)
{
    factsSource_ = MakeElement("appsrc");
    if (!factsSource_)
        return false;
    gst_element_set_locked_state(factsSource_.get(), TRUE);  // see Start
    if (!gst_bin_add(GST_BIN(pipeline_.get()), factsSource_.get()))
        return false;
    GstCaps* caps = gst_caps_new_simple("text/x-raw", "format", G_TYPE_STRING, "utf8", nullptr);
    g_object_set(factsSource_.get(), "caps", caps, "format", GST_FORMAT_TIME, "is-live", TRUE, "block", FALSE,
                 "max-bytes", guint64{0}, nullptr);
    gst_caps_unref(caps);
    GstPadRef factsPad = Adopt(gst_element_get_static_pad(factsSource_.get(), "src"));
    GstPadRef muxerPad = Adopt(gst_element_request_pad_simple(muxer, "subtitle_%u"));
    if (!muxerPad || gst_pad_link(factsPad.get(), muxerPad.get()) != GST_PAD_LINK_OK)
        return false;
    GstTagList* tags = gst_tag_list_new(GST_TAG_TITLE, kRecordingFactsTrackName, nullptr);
    gst_pad_send_event(muxerPad.get(), gst_event_new_tag(tags));
    gst_element_set_locked_state(factsSource_.get(), FALSE);
    return gst_element_sync_state_with_parent(factsSource_.get());
}

std::unique_ptr<NetworkRecording> NetworkRecording::Start(GstElement* pipeline, GstElement* tee, Coding coding,
                                                          const std::string& path, double frameRate,
                                                          FactsSource facts,
                                                          std::shared_ptr<const ThermalView> picture)
{
    std::unique_ptr<NetworkRecording> recording(new NetworkRecording);
    recording->pipeline_ = AddRef(pipeline);
    recording->tee_ = AddRef(tee);
    recording->path_ = path;
    if (frameRate > 0)
        gst_util_double_to_fraction(frameRate, &recording->rateNumerator_, &recording->rateDenominator_);
    recording->facts_ = coding == Coding::Raw ? std::move(facts) : nullptr;
    // The graph may be changing state on a thread of its own (a live source completing its
    // start): until configured and linked, the branch's elements stay out of it, otherwise the
    // writer could be started before it has its file name.
    for (const char* factory : CodingChain(coding)) {
        GstElementRef element = MakeElement(factory);
        if (!element)
            return nullptr;
        if (std::string_view(factory) == kCountsEncoderFactory)
            ConfigureCountsEncoder(element.get());
        gst_element_set_locked_state(element.get(), TRUE);
        if (!gst_bin_add(GST_BIN(pipeline), element.get()))
            return nullptr;  // the destructor takes away what was added
        recording->branch_.push_back(std::move(element));
    }
    GstElement* queue = recording->branch_.front().get();
    const std::size_t muxerIndex = recording->branch_.size() - 2;
    GstElement* muxer = recording->branch_[muxerIndex].get();
    GstElement* fileSink = recording->branch_.back().get();
    // Requested first, so that the picture is the file's first video track.
    if (coding == Coding::Raw && picture)
        recording->picture_ = PictureTrack::Add(pipeline, muxer, std::move(picture), recording->rateNumerator_,
                                                recording->rateDenominator_);
    g_object_set(queue, "max-size-time", 2 * kClusterNs, "max-size-bytes", 0u, "max-size-buffers", 0u, nullptr);
    g_object_set(muxer, "max-cluster-duration", kClusterNs, "offset-to-zero", TRUE, nullptr);
    g_object_set(fileSink, "location", path.c_str(), "buffer-mode", kFileSinkUnbuffered, "async", FALSE,
                 "sync", FALSE, nullptr);
    for (std::size_t i = 0; i + 1 < recording->branch_.size(); ++i)
        if (!gst_element_link(recording->branch_[i].get(), recording->branch_[i + 1].get()))
            return nullptr;
    if (recording->picture_) {
        GstPadRef encoded = Adopt(gst_element_get_static_pad(recording->branch_[muxerIndex - 1].get(), "src"));
        GstPadRef countsPad = Adopt(gst_pad_get_peer(encoded.get()));
        if (countsPad)
            PictureTrack::NameTrack(countsPad.get(), kCountsTrackName);
    }
    GstPadRef queueSink = Adopt(gst_element_get_static_pad(queue, "sink"));
    GstPadRef fileSinkPad = Adopt(gst_element_get_static_pad(fileSink, "sink"));
    recording->fileEnd_ = std::make_unique<EndOfStreamLatch>(fileSinkPad.get());
    gst_pad_add_probe(queueSink.get(), GST_PAD_PROBE_TYPE_BUFFER, &GateToKeyFrame,
                      new std::shared_ptr<std::atomic<bool>>(recording->begun_),
                      [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<bool>>*>(data); });
    // The facts enter before the queue: the muxer interleaves by time and waits for the next
    // block of each track, so a frame's facts must never wait behind the frame itself.
    if (recording->facts_) {
        if (!recording->AddFactsTrack(muxer))
            return nullptr;
        gst_pad_add_probe(queueSink.get(), GST_PAD_PROBE_TYPE_BUFFER, &WriteFacts, recording.get(), nullptr);
    }
    // After the key-frame gate, so the picture starts where the counts do.
    if (recording->picture_) {
        gst_pad_add_probe(queueSink.get(), GST_PAD_PROBE_TYPE_BUFFER, &FeedPicture, recording.get(), nullptr);
        if (!recording->picture_->SyncWithGraph())
            return nullptr;
    }
    GstPadRef queueSource = Adopt(gst_element_get_static_pad(queue, "src"));
    gst_pad_add_probe(queueSource.get(), GST_PAD_PROBE_TYPE_BUFFER, &StampUnstamped, nullptr, nullptr);
    gst_pad_add_probe(queueSource.get(), GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &StampFrameRate, recording.get(), nullptr);
    // Downstream first, so that nothing reaches an element not yet running.
    for (auto element = recording->branch_.rbegin(); element != recording->branch_.rend(); ++element) {
        gst_element_set_locked_state(element->get(), FALSE);
        if (!gst_element_sync_state_with_parent(element->get()))
            return nullptr;
    }
    recording->teePad_ = Adopt(gst_element_request_pad_simple(tee, "src_%u"));
    if (!recording->teePad_ || gst_pad_link(recording->teePad_.get(), queueSink.get()) != GST_PAD_LINK_OK)
        return nullptr;
    return recording;
}

std::shared_ptr<FileBranchGuard> NetworkRecording::MakeGuard() const
{
    std::vector<GstElement*> elements;
    for (const GstElementRef& element : branch_)
        elements.push_back(element.get());
    if (picture_)
        for (GstElement* element : picture_->Elements())
            elements.push_back(element);
    GstPadRef entry = Adopt(gst_element_get_static_pad(branch_.front().get(), "sink"));
    return std::make_shared<FileBranchGuard>(teePad_.get(), entry.get(), elements);
}

bool NetworkRecording::Owns(const std::string& elementName) const
{
    if (picture_ && picture_->Owns(elementName))
        return true;
    for (const GstElementRef& element : branch_)
        if (GST_OBJECT_NAME(element.get()) == elementName)
            return true;
    return false;
}

NetworkRecording::Ending NetworkRecording::Stop(int timeoutMs, std::stop_token stop)
{
    if (stopped_)
        return ending_;
    stopped_ = true;
    if (teePad_ && !branch_.empty()) {
        GstPadRef queueSink = Adopt(gst_element_get_static_pad(branch_.front().get(), "sink"));
        gst_pad_unlink(teePad_.get(), queueSink.get());  // nothing when a guard cut it already
        // A branch that failed gets no end of stream: it could only fail again.
        if (timeoutMs > 0) {
            // A frame still passing the key-frame gate holds the entry's stream lock: once the
            // lock is free, whether a frame came in is settled.
            GST_PAD_STREAM_LOCK(queueSink.get());
            GST_PAD_STREAM_UNLOCK(queueSink.get());
            if (!HasBegun())
                ending_ = Ending::NoPicture;
            else if (DrainBranch(queueSink.get(), timeoutMs, stop))
                ending_ = Ending::Complete;
        }
    }
    RemoveBranch();
    if (ending_ == Ending::NoPicture)
        RemoveFileWithoutPicture();
    return ending_;
}

bool NetworkRecording::DrainBranch(GstPad* entry, int timeoutMs, std::stop_token stop)
{
    // A paused writer would wait for the graph to play before it takes the muxer's last writes
    // (index, duration, sizes): the branch, off the tee now, plays on its own until its end.
    for (auto element = branch_.rbegin(); element != branch_.rend(); ++element) {
        gst_element_set_locked_state(element->get(), TRUE);
        gst_element_set_state(element->get(), GST_STATE_PLAYING);
    }
    if (factsSource_) {
        gst_element_set_locked_state(factsSource_.get(), TRUE);
        gst_element_set_state(factsSource_.get(), GST_STATE_PLAYING);
    }
    if (picture_)
        picture_->RunAlone();
    gst_pad_send_event(entry, gst_event_new_eos());
    // After the video's end: the last frame's facts and picture are already queued ahead of it.
    if (factsSource_)
        gst_app_src_end_of_stream(GST_APP_SRC(factsSource_.get()));
    if (picture_)
        picture_->End();
    return fileEnd_->Wait(timeoutMs, stop);
}

void NetworkRecording::RemoveBranch()
{
    fileEnd_.reset();
    // Downstream first: a thread waiting in the writer is released before its upstream stops.
    // Locked first, so that a state change of the graph meanwhile cannot start them again.
    for (auto element = branch_.rbegin(); element != branch_.rend(); ++element) {
        gst_element_set_locked_state(element->get(), TRUE);
        gst_element_set_state(element->get(), GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline_.get()), element->get());
    }
    branch_.clear();
    // After the branch's queue has stopped: no frame is coloured any more.
    if (picture_) {
        picture_->Remove();
        picture_.reset();
    }
    if (factsSource_) {
        gst_element_set_locked_state(factsSource_.get(), TRUE);
        gst_element_set_state(factsSource_.get(), GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline_.get()), factsSource_.get());
        factsSource_.reset();
    }
    if (teePad_) {
        gst_element_release_request_pad(tee_.get(), teePad_.get());
        teePad_.reset();
    }
}

void NetworkRecording::RemoveFileWithoutPicture() const
{
    // Only a file this recording made: a device or a pipe named as the target stays.
    std::error_code error;
    if (std::filesystem::is_regular_file(path_, error))
        std::filesystem::remove(path_, error);
}

NetworkRecording::~NetworkRecording()
{
    Stop(0);
}
