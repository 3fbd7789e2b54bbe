/*
 * Takes converted frames from an appsink, keeps the newest and shows it on a bound surface or,
 * failing that, asks the view to repaint. OnNewSample runs on the streaming thread: it stores the
 * frame, reports a changed size and then shows it. Painting, snapshots and size queries take their
 * own reference through NewestSample, so a frame outlives its replacement while it is in use.
 * Separate locks cover the frame slot, the bound surface, and the overlay together with the paint
 * observer.
 */
#include "CVideoRenderer.h"

#include <gst/video/gstvideopool.h>
#include <gst/video/video.h>

#include <QPainter>

namespace {

// Wraps a mapped BGRx frame without copying; valid while the frame stays mapped.
QImage WrapFrame(const GstVideoFrame& frame)
{
    // BGRx in memory matches Format_RGB32 on little-endian machines. The stride is passed on
    // because rows may be padded beyond width * 4 bytes.
    return QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                  GST_VIDEO_FRAME_WIDTH(&frame), GST_VIDEO_FRAME_HEIGHT(&frame),
                  GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
}

// Maps the sample's buffer for reading. False when the sample carries no usable frame.
bool MapFrame(GstSample* sample, GstVideoFrame& frame)
{
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return false;
    // After a true result the caller must unmap the frame, once it has finished with images
    // wrapped around it.
    return gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ);
}

}  // namespace

CVideoRenderer::CVideoRenderer() : sink(MakeElement("appsink", "Video Renderer"))
{
    if (!sink)
        return;
    GstCapsRef caps(gst_caps_from_string("video/x-raw,format=BGRx"));
    // Only the newest frame matters: older ones are dropped rather than queued.
    g_object_set(sink.get(), "caps", caps.get(), "max-buffers", 1u, "drop", TRUE, "sync", FALSE,
                 "enable-last-sample", FALSE, "qos", FALSE, nullptr);
    // Zero initialisation leaves the other callbacks unset, so only new samples reach this class.
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &CVideoRenderer::OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(sink.get()), &callbacks, this, nullptr);
    GstPadRef input = Adopt(gst_element_get_static_pad(sink.get(), "sink"));
    // The PUSH flag catches the query on its way to the sink, before the sink has answered it.
    gst_pad_add_probe(input.get(), static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_QUERY_DOWNSTREAM | GST_PAD_PROBE_TYPE_PUSH),
                      &CVideoRenderer::OfferSurfaceMemory, this, nullptr);
}

// Answers the converter's allocation query with buffers in the bound surface's memory, so that
// frames are converted straight into memory the surface shows without a copy.
GstPadProbeReturn CVideoRenderer::OfferSurfaceMemory(GstPad*, GstPadProbeInfo* info, gpointer self)
{
    GstQuery* query = GST_PAD_PROBE_INFO_QUERY(info);
    if (GST_QUERY_TYPE(query) != GST_QUERY_ALLOCATION)
        return GST_PAD_PROBE_OK;
    const std::shared_ptr<IVideoSurface> bound = static_cast<CVideoRenderer*>(self)->BoundSurface();
    GstAllocator* allocator = bound ? bound->FrameAllocator() : nullptr;
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    GstVideoInfo videoInfo;
    // Passing the query on unchanged lets upstream choose its own buffers, so a missing surface or
    // allocator does not stop the stream.
    if (!allocator || !caps || !gst_video_info_from_caps(&videoInfo, caps))
        return GST_PAD_PROBE_OK;
    GstObjectRef<GstBufferPool> pool = Adopt(gst_video_buffer_pool_new());
    GstStructure* config = gst_buffer_pool_get_config(pool.get());
    constexpr guint kMinBuffers = 2;  // one being converted, one shown
    // The size follows from the caps: 640 x 480 in BGRx takes 640 * 4 * 480 = 1,228,800 bytes. The
    // maximum of 0 sets no upper limit.
    gst_buffer_pool_config_set_params(config, caps, static_cast<guint>(videoInfo.size), kMinBuffers, 0);
    gst_buffer_pool_config_set_allocator(config, allocator, nullptr);
    // The pool takes ownership of config even when it refuses it, so there is nothing to free on
    // this path.
    if (!gst_buffer_pool_set_config(pool.get(), config))
        return GST_PAD_PROBE_OK;
    gst_query_add_allocation_pool(query, pool.get(), static_cast<guint>(videoInfo.size), kMinBuffers, 0);
    gst_query_add_allocation_param(query, allocator, nullptr);
    // HANDLED marks the query as answered, so it does not travel on to the sink, which would
    // answer without this pool.
    return GST_PAD_PROBE_HANDLED;
}

CVideoRenderer::~CVideoRenderer()
{
    // The graph is shut down before the renderer goes; this only makes a stray callback harmless
    // and takes the renderer's expose handler off the surface.
    SetClippingWindow(nullptr);
}

void CVideoRenderer::SetSync(bool sync)
{
    // With sync on, the sink holds each frame until its time on the pipeline clock; with it off,
    // frames are delivered as they arrive.
    g_object_set(sink.get(), "sync", sync ? TRUE : FALSE, nullptr);
}

void CVideoRenderer::SetClippingWindow(IVideoView* target)
{
    std::shared_ptr<IVideoSurface> offered = target ? target->VideoSurface() : nullptr;
    std::shared_ptr<IVideoSurface> previous;
    {
        // The lock covers just the exchange. The handlers are set outside it, because an expose
        // handler takes the same lock through BoundSurface.
        std::lock_guard lock(surfaceMutex);
        previous = std::exchange(surface, offered);
    }
    // The old handler captures this renderer and must be taken off a surface that is given up. If
    // the same surface is bound again, its handler is simply replaced below.
    if (previous && previous != offered)
        previous->SetExposeHandler({});
    view.store(target);
    if (offered)
        offered->SetExposeHandler([this] { PresentNewest(); });
}

std::shared_ptr<IVideoSurface> CVideoRenderer::BoundSurface() const
{
    std::lock_guard lock(surfaceMutex);
    // Returning a shared pointer keeps the surface alive for the frame being shown, even if
    // another one is bound meanwhile.
    return surface;
}

void CVideoRenderer::SetPaintObserver(std::function<void(const QImage&)> observer)
{
    std::lock_guard lock(paintMutex);
    paintObserver = std::move(observer);
}

void CVideoRenderer::SetExpectedSize(std::int32_t width, std::int32_t height)
{
    expectedWidth = width;
    expectedHeight = height;
}

VideoResult CVideoRenderer::GetNativeVideoSize(std::int32_t& width, std::int32_t& height) const
{
    // The newest frame decides: if 640 x 480 was expected but 1280 x 720 arrives, the result is
    // 1280 x 720. The expected size serves only while no frame gives a size.
    if (GstSampleRef sample = NewestSample()) {
        GstVideoInfo info;
        if (GstCaps* caps = gst_sample_get_caps(sample.get()); caps && gst_video_info_from_caps(&info, caps)) {
            width = GST_VIDEO_INFO_WIDTH(&info);
            height = GST_VIDEO_INFO_HEIGHT(&info);
            return kVideoOk;
        }
    }
    if (expectedWidth <= 0 || expectedHeight <= 0)
        return kVideoFail;
    width = expectedWidth;
    height = expectedHeight;
    return kVideoOk;
}

GstFlowReturn CVideoRenderer::OnNewSample(GstAppSink* appSink, gpointer self)
{
    auto* renderer = static_cast<CVideoRenderer*>(self);
    GstSampleRef sample(gst_app_sink_pull_sample(appSink));
    if (!sample)
        return GST_FLOW_OK;
    // The swap moves the first reference into the slot, so a second one is needed to go on using
    // this frame. Another thread may read the slot, but with this reference the frame cannot
    // vanish while it is shown.
    GstSampleRef frame(gst_sample_ref(sample.get()));
    {
        std::lock_guard lock(renderer->slotMutex);
        renderer->newest.swap(sample);
    }
    // The replaced sample is released here, outside the lock.
    sample.reset();
    renderer->framesArrived.fetch_add(1);
    renderer->TellFrameSize(frame.get());
    // Comes after the slot is filled, so a repaint requested here finds this frame or a newer one.
    renderer->Show(frame.get());
    return GST_FLOW_OK;
}

void CVideoRenderer::SetFrameSizeObserver(std::function<void(std::int32_t, std::int32_t)> observer)
{
    // To be set before frames flow, because TellFrameSize reads it on the streaming thread without
    // a lock.
    frameSizeObserver = std::move(observer);
}

void CVideoRenderer::TellFrameSize(GstSample* sample)
{
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!frameSizeObserver || !caps || !gst_video_info_from_caps(&info, caps))
        return;
    // Only a change is reported: once 640 x 480 has been told, more frames of that size stay
    // silent, and the first 1280 x 720 frame makes one call.
    if (GST_VIDEO_INFO_WIDTH(&info) == lastFrameWidth && GST_VIDEO_INFO_HEIGHT(&info) == lastFrameHeight)
        return;
    lastFrameWidth = GST_VIDEO_INFO_WIDTH(&info);
    lastFrameHeight = GST_VIDEO_INFO_HEIGHT(&info);
    frameSizeObserver(lastFrameWidth, lastFrameHeight);
}

void CVideoRenderer::Show(GstSample* sample)
{
    // A surface that fails to present falls through to the repaint request, as does having no
    // surface.
    if (std::shared_ptr<IVideoSurface> bound = BoundSurface(); bound && PresentOn(*bound, sample))
        return;
    if (IVideoView* target = view.load())
        target->RequestRepaint();
}

GstSampleRef CVideoRenderer::NewestSample() const
{
    std::lock_guard lock(slotMutex);
    // The reference is taken under the lock; otherwise OnNewSample could release the sample
    // between reading the pointer and counting it.
    return GstSampleRef(newest ? gst_sample_ref(newest.get()) : nullptr);
}

bool CVideoRenderer::PresentOn(IVideoSurface& target, GstSample* sample)
{
    GstVideoFrame frame;
    // Without a usable frame, DrawSample gets no sample and fills the area with black, so an
    // expose before the first frame still paints the surface.
    if (!sample || !MapFrame(sample, frame))
        return target.Present([this](QPainter& painter, const QRect& area) { DrawSample(painter, area, nullptr); });
    const QImage image = WrapFrame(frame);
    // The direct way bypasses the painter and so cannot blend an overlay. With an overlay, or when
    // the surface declines the buffer, the frame is painted instead.
    bool shown = !HasOverlay() && target.PresentAsIs(gst_sample_get_buffer(sample), frame.info);
    // DrawFrame tells the observer itself, so telling it here on the direct way alone gives one
    // call per frame shown.
    if (shown)
        TellPaintObserver(image);
    else
        shown = target.Present([&](QPainter& painter, const QRect& area) { DrawFrame(painter, area, image); });
    // The image points into the mapped buffer, so unmapping waits until presenting has returned.
    gst_video_frame_unmap(&frame);
    return shown;
}

void CVideoRenderer::PresentNewest()
{
    GstSampleRef sample = NewestSample();
    Show(sample.get());
}

VideoResult CVideoRenderer::RepaintVideo(QPainter& painter, const QRect& target)
{
    GstSampleRef sample = NewestSample();
    // A missing frame is painted black and still counts as success.
    DrawSample(painter, target, sample.get());
    return kVideoOk;
}

void CVideoRenderer::DrawSample(QPainter& painter, const QRect& target, GstSample* sample)
{
    GstVideoFrame frame;
    if (!sample || !MapFrame(sample, frame)) {
        painter.fillRect(target, Qt::black);
        return;
    }
    DrawFrame(painter, target, WrapFrame(frame));
    gst_video_frame_unmap(&frame);
}

void CVideoRenderer::DrawFrame(QPainter& painter, const QRect& target, const QImage& image)
{
    painter.drawImage(target, image);
    std::lock_guard lock(paintMutex);
    if (!overlayImage.isNull()) {
        // The overlay rectangle holds fractions of the target. With a target 640 wide at x = 0,
        // left 0.25 and right 0.75 give a start of 160 and a width of 320.
        const QRectF dest(target.x() + overlayRect.left * target.width(),
                          target.y() + overlayRect.top * target.height(),
                          (overlayRect.right - overlayRect.left) * target.width(),
                          (overlayRect.bottom - overlayRect.top) * target.height());
        // Saving and restoring keeps the overlay's opacity from affecting what the caller paints
        // next.
        painter.save();
        painter.setOpacity(overlayAlpha);
        painter.drawImage(dest, overlayImage);
        painter.restore();
    }
    // The observer gets the frame without the overlay and runs with paintMutex held. The image may
    // wrap mapped memory, so an observer that keeps it needs a deep copy.
    if (paintObserver)
        paintObserver(image);
}

bool CVideoRenderer::HasOverlay()
{
    std::lock_guard lock(paintMutex);
    return !overlayImage.isNull();
}

void CVideoRenderer::TellPaintObserver(const QImage& image)
{
    std::lock_guard lock(paintMutex);
    if (paintObserver)
        paintObserver(image);
}

void CVideoRenderer::SetAlphaBitmap(const QImage& image, const RelativeRect& dest, float alpha)
{
    std::lock_guard lock(paintMutex);
    // A null image removes the overlay, since HasOverlay and DrawFrame test for that. Nothing is
    // repainted here; the change shows with the next paint.
    overlayImage = image;
    overlayRect = dest;
    overlayAlpha = alpha;
}

QImage CVideoRenderer::CurrentImage() const
{
    GstSampleRef sample = NewestSample();
    GstVideoFrame frame;
    if (!sample || !MapFrame(sample.get(), frame))
        return {};
    // The deep copy is needed because the wrapped image loses its memory at the unmap below.
    QImage copy = WrapFrame(frame).copy();
    gst_video_frame_unmap(&frame);
    return copy;
}
