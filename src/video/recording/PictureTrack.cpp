/*
 * Makes a second, coloured video track for a recording out of its 16-bit count frames. Add builds
 * a chain from an application source to a VP8 encoder and links it to the muxer. Push queues
 * frames on the thread that carries the counts, and Colour turns them into pictures on the
 * source's own thread, where the histogram, range and table are used. The elements stay out of the
 * graph's state changes until SyncWithGraph. At the end RunAlone comes before End, and Remove
 * stops the threads before the track is destroyed.
 */
#include "PictureTrack.h"

#include "ThermalView.h"
#include "VideoLog.h"

#include <gst/app/gstappsrc.h>
#include <gst/video/video.h>

#include <cstring>

namespace {

// Real time on two cores: the fastest good-looking settings, no look-ahead (a frame leaves the
// encoder as soon as it is coded, so a drain finishes at once), a key frame every two seconds
// (a file cut by a crash plays from near its end) and about 1.5 Mbit/s, plenty for 640x480.
void SetRealTime(GstElement* encoder)
{
    // The key-frame distance counts frames, not time: 60 are two seconds at 30 frames a second,
    // but over six at 9.
    g_object_set(encoder, "deadline", gint64{1}, "cpu-used", 16, "threads", 1, "lag-in-frames", 0,
                 "target-bitrate", 1'500'000, "keyframe-max-dist", 60, nullptr);
}

}  // namespace

std::unique_ptr<PictureTrack> PictureTrack::Add(GstElement* pipeline, GstElement* muxer,
                                                std::shared_ptr<const ThermalView> view, int rateNumerator,
                                                int rateDenominator)
{
    std::unique_ptr<PictureTrack> track(new PictureTrack);
    track->pipeline_ = AddRef(pipeline);
    track->view_ = std::move(view);
    track->rateNumerator_ = rateNumerator;
    track->rateDenominator_ = rateDenominator;
    for (const char* factory : {"appsrc", "queue", "videoconvert", "vp8enc"}) {
        GstElementRef element = MakeElement(factory);
        if (!element) {
            qCWarning(lcVideo, "recording without its picture track: no %s element", factory);
            return nullptr;  // the destructor takes away what was added
        }
        gst_element_set_locked_state(element.get(), TRUE);  // see NetworkRecording::Start
        if (!gst_bin_add(GST_BIN(pipeline), element.get()))
            return nullptr;
        track->chain_.push_back(std::move(element));
    }
    // Two seconds of frames at most wait for colouring: an encoder that cannot keep up loses
    // pictures, never counts (the frames that come meanwhile are dropped, not the graph held).
    g_object_set(track->chain_[0].get(), "format", GST_FORMAT_TIME, "is-live", TRUE, "block", FALSE, "max-bytes",
                 guint64{0}, "max-buffers", guint64{0}, "max-time", guint64{2 * GST_SECOND}, "leaky-type", 1, nullptr);
    GstPadRef source = Adopt(gst_element_get_static_pad(track->chain_[0].get(), "src"));
    // The probe holds a bare pointer to the track, so the source's thread must have stopped before
    // the track goes (see Remove). It swaps each buffer as it leaves the source: the caps can say
    // BGRx while counts are still what is queued.
    gst_pad_add_probe(source.get(), GST_PAD_PROBE_TYPE_BUFFER, &Colour, track.get(), nullptr);
    // Time is the only limit here: a 640x480 picture takes 1,228,800 bytes, so the queue's usual
    // 10 MB would be full after eight of them.
    g_object_set(track->chain_[1].get(), "max-size-time", guint64{2 * GST_SECOND}, "max-size-bytes", 0u,
                 "max-size-buffers", 0u, nullptr);
    SetRealTime(track->chain_[3].get());
    for (std::size_t i = 0; i + 1 < track->chain_.size(); ++i)
        if (!gst_element_link(track->chain_[i].get(), track->chain_[i + 1].get()))
            return nullptr;
    GstPadRef encoded = Adopt(gst_element_get_static_pad(track->chain_.back().get(), "src"));
    GstPadRef muxerPad = Adopt(gst_element_request_pad_simple(muxer, "video_%u"));
    if (!muxerPad || gst_pad_link(encoded.get(), muxerPad.get()) != GST_PAD_LINK_OK) {
        qCWarning(lcVideo, "recording without its picture track: the muxer takes no VP8 track");
        // A requested pad left behind would be a track without data, which the muxer would wait
        // for while the recording goes on without pictures.
        if (muxerPad)
            gst_element_release_request_pad(muxer, muxerPad.get());
        return nullptr;
    }
    NameTrack(muxerPad.get(), kPictureTrackName);
    return track;
}

void PictureTrack::NameTrack(GstPad* muxerPad, const char* name)
{
    // The muxer takes a title tag arriving on a track's pad as that track's name; the event owns
    // the tag list and the send takes the event.
    gst_pad_send_event(muxerPad, gst_event_new_tag(gst_tag_list_new(GST_TAG_TITLE, name, nullptr)));
}

bool PictureTrack::SetCaps(GstCaps* countsCaps)
{
    GstVideoInfo info;
    if (!countsCaps || !gst_video_info_from_caps(&info, countsCaps) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_GRAY16_LE)
        return false;
    width_ = GST_VIDEO_INFO_WIDTH(&info);
    height_ = GST_VIDEO_INFO_HEIGHT(&info);
    int numerator = GST_VIDEO_INFO_FPS_N(&info);
    int denominator = GST_VIDEO_INFO_FPS_D(&info);
    // Counts caps of 0/1 with a stream rate of 9/1 give a picture track of 9/1; with neither known
    // it stays 0/1, a variable rate.
    if (numerator <= 0 && rateNumerator_ > 0) {
        numerator = rateNumerator_;
        denominator = rateDenominator_;
    }
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT, width_,
                                        "height", G_TYPE_INT, height_, "framerate", GST_TYPE_FRACTION,
                                        std::max(numerator, 0), std::max(denominator, 1), "pixel-aspect-ratio",
                                        GST_TYPE_FRACTION, 1, 1, nullptr);
    gst_app_src_set_caps(GST_APP_SRC(chain_.front().get()), caps);
    gst_caps_unref(caps);
    return true;
}

void PictureTrack::Push(GstBuffer* counts, GstCaps* caps, GstClockTime runningTime)
{
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps))
        return;
    // New caps go to the source ahead of the first frame of a new size. When SetCaps refuses, the
    // size kept is unchanged, so the next frame tries again.
    if ((GST_VIDEO_INFO_WIDTH(&info) != width_ || GST_VIDEO_INFO_HEIGHT(&info) != height_) && !SetCaps(caps))
        return;
    // The frame's memory shared, not copied: only the time stamps differ.
    GstBuffer* frame = gst_buffer_copy(counts);
    GST_BUFFER_PTS(frame) = runningTime;
    GST_BUFFER_DTS(frame) = runningTime;
    gst_app_src_push_buffer(GST_APP_SRC(chain_.front().get()), frame);
}

// On the source's own thread: the counts frame queued by Push becomes its coloured picture.
GstPadProbeReturn PictureTrack::Colour(GstPad* pad, GstPadProbeInfo* info, gpointer self)
{
    auto* track = static_cast<PictureTrack*>(self);
    GstBuffer* counts = GST_PAD_PROBE_INFO_BUFFER(info);
    GstCaps* caps = gst_pad_get_current_caps(pad);
    GstVideoInfo pictureInfo;
    const bool known = caps && gst_video_info_from_caps(&pictureInfo, caps);
    if (caps)
        gst_caps_unref(caps);
    GstVideoInfo countsInfo;
    GstVideoFrame in;
    // The size comes from the caps on the pad, not from width_ and height_, which the pushing
    // thread may already have changed for a later frame. A frame that cannot be mapped is dropped,
    // as its counts would otherwise pass for BGRx: 614,400 bytes at 640x480 where 1,228,800 are
    // expected.
    if (!known || !gst_video_info_set_format(&countsInfo, GST_VIDEO_FORMAT_GRAY16_LE, GST_VIDEO_INFO_WIDTH(&pictureInfo),
                                             GST_VIDEO_INFO_HEIGHT(&pictureInfo)) ||
        !gst_video_frame_map(&in, &countsInfo, counts, GST_MAP_READ))
        return GST_PAD_PROBE_DROP;
    GstBuffer* picture = track->Coloured(in);
    gst_video_frame_unmap(&in);
    // Carries the running time set by Push over to the picture, which keeps it level with its
    // counts in the file.
    gst_buffer_copy_into(picture, counts, GST_BUFFER_COPY_METADATA, 0, static_cast<gsize>(-1));
    gst_buffer_unref(counts);
    GST_PAD_PROBE_INFO_DATA(info) = picture;
    return GST_PAD_PROBE_OK;
}

GstBuffer* PictureTrack::Coloured(const GstVideoFrame& in)
{
    const int width = GST_VIDEO_FRAME_WIDTH(&in);
    const int height = GST_VIDEO_FRAME_HEIGHT(&in);
    const auto* data = static_cast<const std::uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&in, 0));
    const int inStride = GST_VIDEO_FRAME_PLANE_STRIDE(&in, 0);
    // The same steps as the view's own mapping, with this track's own gain history.
    FillHistogram(histogram_, reinterpret_cast<const std::uint16_t*>(data), width, height, inStride);
    shown_ = SmoothRange(shown_, PercentileRange(histogram_));
    // Mode and palette are asked for with every frame, on the source's thread, so the view must
    // allow those calls while it is in use elsewhere.
    BuildCountTable(table_, view_->Mode(), *shown_, histogram_, PaletteColours(view_->Palette()));
    const gsize outStride = static_cast<gsize>(width) * 4;
    GstBuffer* picture = gst_buffer_new_allocate(nullptr, outStride * height, nullptr);
    GstMapInfo out;
    gst_buffer_map(picture, &out, GST_MAP_WRITE);
    for (int y = 0; y < height; ++y) {
        // Input rows are stepped by their stride, as they may be padded: 161 counts take 322 bytes
        // but usually lie 324 apart. Output rows are packed.
        const auto* row = reinterpret_cast<const std::uint16_t*>(data + static_cast<std::ptrdiff_t>(y) * inStride);
        auto* target = reinterpret_cast<std::uint32_t*>(out.data + y * outStride);
        for (int x = 0; x < width; ++x)
            target[x] = table_[row[x]];
    }
    gst_buffer_unmap(picture, &out);
    return picture;
}

void PictureTrack::End()
{
    // The end queues behind the frames already pushed, so they are still coloured and coded; after
    // Remove there is no source left to tell.
    if (!chain_.empty())
        gst_app_src_end_of_stream(GST_APP_SRC(chain_.front().get()));
}

bool PictureTrack::SyncWithGraph()
{
    for (auto element = chain_.rbegin(); element != chain_.rend(); ++element) {
        gst_element_set_locked_state(element->get(), FALSE);
        if (!gst_element_sync_state_with_parent(element->get()))
            return false;
    }
    return true;
}

void PictureTrack::RunAlone()
{
    for (auto element = chain_.rbegin(); element != chain_.rend(); ++element) {
        // Locked first, so that a graph being paused or stopped cannot halt the chain before its
        // last pictures are coded.
        gst_element_set_locked_state(element->get(), TRUE);
        gst_element_set_state(element->get(), GST_STATE_PLAYING);
    }
}

void PictureTrack::Remove()
{
    for (auto element = chain_.rbegin(); element != chain_.rend(); ++element) {
        gst_element_set_locked_state(element->get(), TRUE);
        // Stopping an element ends its streaming thread, so Colour no longer runs once the loop is
        // through. With the chain emptied, a second call, as from the destructor, does nothing.
        gst_element_set_state(element->get(), GST_STATE_NULL);
        gst_bin_remove(GST_BIN(pipeline_.get()), element->get());
    }
    chain_.clear();
}

bool PictureTrack::Owns(const std::string& elementName) const
{
    for (const GstElementRef& element : chain_)
        if (GST_OBJECT_NAME(element.get()) == elementName)
            return true;
    return false;
}

std::vector<GstElement*> PictureTrack::Elements() const
{
    // The pointers are borrowed: a caller that keeps them beyond Remove needs references of its
    // own.
    std::vector<GstElement*> elements;
    for (const GstElementRef& element : chain_)
        elements.push_back(element.get());
    return elements;
}

PictureTrack::~PictureTrack()
{
    Remove();
}
