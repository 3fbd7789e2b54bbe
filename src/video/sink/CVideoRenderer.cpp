/*
 * Converts arriving frames to BGRx, keeps the newest as a sample and shows it on a video surface
 * or through a repaint request. ShowFrame converts, swaps the result into the slot behind
 * slotMutex_ and calls Show; Expose, Paint and CurrentFrame read that slot later. SetCaps must
 * succeed before ShowFrame, as it fixes both frame descriptions and the output caps. OpenSurface
 * opens the surface once a window, an opener and a running sink are present. Drawing uses a
 * shared_ptr copy from Surface, so surfaceMutex_ is not held meanwhile.
 */
#include "CVideoRenderer.h"

#include "PictureArea.h"
#include "ThermalView.h"
#include "VideoLog.h"
#include "VideoSinkElement.h"

#include <gst/video/gstvideopool.h>
#include <gst/video/video.h>

#include <QPainter>
#include <QRegion>

namespace {

// Wraps a mapped BGRx frame without copying; valid while the frame stays mapped.
QImage WrapFrame(const GstVideoFrame& frame)
{
    // Format_RGB32 is a 32-bit word that lies in little-endian memory as B, G, R, x. The const
    // data pointer makes the image read-only: changing it would detach a copy and leave the frame
    // alone.
    return QImage(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)), GST_VIDEO_FRAME_WIDTH(&frame),
                  GST_VIDEO_FRAME_HEIGHT(&frame), GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0), QImage::Format_RGB32);
}

// Maps the sample's buffer for reading. False when the sample carries no usable frame.
bool MapFrame(GstSample* sample, GstVideoFrame& frame)
{
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps))
        return false;
    // The mapped frame carries its own copy of info, so the local may go out of scope. After true
    // the caller must unmap the frame.
    return gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ);
}

// A pool of BGRx buffers of info's size from allocator (null: system memory).
GstObjectRef<GstBufferPool> MakePool(GstCaps* caps, const GstVideoInfo& info, GstAllocator* allocator)
{
    GstObjectRef<GstBufferPool> made = Adopt(gst_video_buffer_pool_new());
    // The configuration is a copy that belongs to the caller until gst_buffer_pool_set_config
    // takes it over, so it is not freed here.
    GstStructure* config = gst_buffer_pool_get_config(made.get());
    // One being converted, the newest kept for snapshots and exposes, one the display still reads.
    constexpr guint kMinBuffers = 3;
    // The maximum of 0 means no limit: when more buffers are held than planned, the pool grows
    // instead of blocking the streaming thread.
    gst_buffer_pool_config_set_params(config, caps, static_cast<guint>(info.size), kMinBuffers, 0);
    if (allocator)
        gst_buffer_pool_config_set_allocator(config, allocator, nullptr);
    // The order is fixed, as an active pool does not accept a new configuration.
    if (!gst_buffer_pool_set_config(made.get(), config) || !gst_buffer_pool_set_active(made.get(), TRUE))
        return nullptr;
    return made;
}

// Buffers still in use keep their pool alive and are freed on their return, so the newest frame
// stays readable after its pool is dropped here.
void DeactivatePool(GstObjectRef<GstBufferPool>& pool)
{
    if (pool)
        gst_buffer_pool_set_active(pool.get(), FALSE);
    pool.reset();
}

}  // namespace

GstElementRef CVideoRenderer::Make(const char* name, std::shared_ptr<ThermalView> thermal)
{
    // The factory must be registered before an element can be made from it by name.
    RegisterVideoSinkElement();
    GstElementRef made = MakeElement(kVideoSinkFactory, name);
    if (CVideoRenderer* renderer = made ? Of(made.get()) : nullptr)
        renderer->SetThermal(std::move(thermal));
    return made;
}

CVideoRenderer* CVideoRenderer::Of(GstElement* element)
{
    return RendererOfVideoSink(element);
}

CVideoRenderer::CVideoRenderer(GstElement* owner) : element_(owner)
{
    gst_video_info_init(&inInfo_);
    gst_video_info_init(&outInfo_);
}

CVideoRenderer::~CVideoRenderer()
{
    DeactivatePool(pool_);
    std::lock_guard lock(surfaceMutex_);
    surface_.reset();
}

void CVideoRenderer::SetSync(bool sync)
{
    g_object_set(element_, "sync", sync ? TRUE : FALSE, nullptr);
}

void CVideoRenderer::SetExpectedSize(std::int32_t width, std::int32_t height)
{
    expectedWidth_ = width;
    expectedHeight_ = height;
}

VideoResult CVideoRenderer::GetNativeVideoSize(std::int32_t& width, std::int32_t& height) const
{
    // The newest frame's own caps win over the expected size: with 1280x720 expected and a
    // 1920x1080 frame in the slot, the answer is 1920x1080. On failure width and height are left
    // untouched.
    if (GstSampleRef sample = NewestSample()) {
        GstVideoInfo info;
        if (GstCaps* caps = gst_sample_get_caps(sample.get()); caps && gst_video_info_from_caps(&info, caps)) {
            width = GST_VIDEO_INFO_WIDTH(&info);
            height = GST_VIDEO_INFO_HEIGHT(&info);
            return kVideoOk;
        }
    }
    if (expectedWidth_ <= 0 || expectedHeight_ <= 0)
        return kVideoFail;
    width = expectedWidth_;
    height = expectedHeight_;
    return kVideoOk;
}

void CVideoRenderer::SetAlphaBitmap(const QImage& image, const RelativeRect& dest, float alpha)
{
    // Image, place and opacity change under one lock, so DrawFrame cannot pair a new image with an
    // old place. A null image takes the overlay away.
    std::lock_guard lock(paintMutex_);
    overlayImage_ = image;
    overlayRect_ = dest;
    overlayAlpha_ = alpha;
}

void CVideoRenderer::SetPaintObserver(std::function<void(const QImage&)> observer)
{
    std::lock_guard lock(paintMutex_);
    paintObserver_ = std::move(observer);
}

void CVideoRenderer::SetFrameSizeObserver(std::function<void(std::int32_t, std::int32_t)> observer)
{
    frameSizeObserver_ = std::move(observer);
}

void CVideoRenderer::SetRepaintHandler(std::function<void()> handler)
{
    std::lock_guard lock(paintMutex_);
    repaintHandler_ = std::move(handler);
}

void CVideoRenderer::SetSurfaceOpener(SurfaceOpener opener)
{
    std::lock_guard lock(surfaceMutex_);
    surfaceOpener_ = std::move(opener);
}

// --- caps, allocation and frames (streaming thread) ---

bool CVideoRenderer::SetCaps(GstCaps* caps)
{
    GstVideoInfo in;
    if (!gst_video_info_from_caps(&in, caps))
        return false;
    GstVideoInfo out;
    // Only the format differs from the input; the size stays, so no scaling takes place. Setting
    // the format resets the other fields, which is why frame rate and pixel aspect ratio are
    // copied afterwards.
    gst_video_info_set_format(&out, GST_VIDEO_FORMAT_BGRx, GST_VIDEO_INFO_WIDTH(&in), GST_VIDEO_INFO_HEIGHT(&in));
    GST_VIDEO_INFO_FPS_N(&out) = GST_VIDEO_INFO_FPS_N(&in);
    GST_VIDEO_INFO_FPS_D(&out) = GST_VIDEO_INFO_FPS_D(&in);
    GST_VIDEO_INFO_PAR_N(&out) = GST_VIDEO_INFO_PAR_N(&in);
    GST_VIDEO_INFO_PAR_D(&out) = GST_VIDEO_INFO_PAR_D(&in);
    // Configured before the members below change, so that refused caps leave the previous frame
    // descriptions and output caps in place.
    if (!conversion_.Configure(in, out))
        return false;
    inInfo_ = in;
    outInfo_ = out;
    outCaps_.reset(gst_video_info_to_caps(&outInfo_));
    DeactivatePool(pool_);  // a pool of the new size is made with the next frame
    qCDebug(lcVideo, "video sink: %dx%d %s, converted by %s", GST_VIDEO_INFO_WIDTH(&in), GST_VIDEO_INFO_HEIGHT(&in),
            gst_video_format_to_string(GST_VIDEO_INFO_FORMAT(&in)), conversion_.Describe());
    return true;
}

// Every frame is read through its video meta (gst_video_frame_map): a decoder may hand over the
// buffers it decoded into, whatever their strides and padding, without copying them into
// buffers of the plain layout. Frames arriving as BGRx are shown as they come: their producer
// is offered buffers in the surface's memory, so that they are written straight into memory the
// display reads.
void CVideoRenderer::ProposeAllocation(GstQuery* query)
{
    // Added before the early returns, so producers of other formats than BGRx learn of it too.
    gst_query_add_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr);
    GstCaps* caps = nullptr;
    gst_query_parse_allocation(query, &caps, nullptr);
    GstVideoInfo info;
    if (!caps || !gst_video_info_from_caps(&info, caps) || GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx)
        return;
    const std::shared_ptr<IVideoSurface> bound = Surface();
    GstAllocator* allocator = bound ? bound->FrameAllocator() : nullptr;
    if (!allocator)
        return;
    GstObjectRef<GstBufferPool> offered = Adopt(gst_video_buffer_pool_new());
    GstStructure* config = gst_buffer_pool_get_config(offered.get());
    constexpr guint kMinBuffers = 2;  // one being filled, one shown
    gst_buffer_pool_config_set_params(config, caps, static_cast<guint>(info.size), kMinBuffers, 0);
    gst_buffer_pool_config_set_allocator(config, allocator, nullptr);
    if (!gst_buffer_pool_set_config(offered.get(), config))
        return;
    // The pool is offered configured but not active; whoever takes it up activates it. The query
    // holds its own reference, so offered may end with this function.
    gst_query_add_allocation_pool(query, offered.get(), static_cast<guint>(info.size), kMinBuffers, 0);
    // Offered separately as well, for a producer that brings its own pool but can allocate from
    // this memory.
    gst_query_add_allocation_param(query, allocator, nullptr);
}

void CVideoRenderer::FrameReceived()
{
    conversion_.CountFrame();
}

GstBuffer* CVideoRenderer::AcquireOutput()
{
    const std::shared_ptr<IVideoSurface> bound = Surface();
    GstAllocator* allocator = bound ? bound->FrameAllocator() : nullptr;
    // The allocator follows the surface, so opening, closing or replacing one can change it
    // between two frames. Buffers from the old pool would then lie in the wrong kind of memory,
    // hence the new pool.
    if (!pool_ || allocator != poolAllocator_) {
        DeactivatePool(pool_);
        pool_ = MakePool(outCaps_.get(), outInfo_, allocator);
        poolAllocator_ = allocator;
        if (!pool_)
            return nullptr;
    }
    GstBuffer* buffer = nullptr;
    if (gst_buffer_pool_acquire_buffer(pool_.get(), &buffer, nullptr) != GST_FLOW_OK)
        return nullptr;
    // The caller owns the returned reference; releasing the last one sends the buffer back to the
    // pool.
    return buffer;
}

GstFlowReturn CVideoRenderer::ShowFrame(GstBuffer* buffer)
{
    if (!outCaps_)
        return GST_FLOW_NOT_NEGOTIATED;
    // Checked before any conversion. The slot keeps the frame from before hiding, so Expose and
    // CurrentFrame still deliver that older picture.
    if (hidden_.load()) {
        framesArrived_.fetch_add(1);
        return GST_FLOW_OK;
    }
    GstBufferRef shown;
    if (conversion_.PassesThrough()) {
        // The extra reference is for shown to release; the caller keeps its own. The pixels are
        // not copied.
        shown.reset(gst_buffer_ref(buffer));
    } else {
        shown.reset(AcquireOutput());
        GstVideoFrame in;
        GstVideoFrame out;
        if (!shown || !gst_video_frame_map(&in, &inInfo_, buffer, GST_MAP_READ))
            return GST_FLOW_ERROR;
        if (!gst_video_frame_map(&out, &outInfo_, shown.get(), GST_MAP_WRITE)) {
            // The input is already mapped at this point, so this exit has to undo that mapping by
            // hand.
            gst_video_frame_unmap(&in);
            return GST_FLOW_ERROR;
        }
        const GstFlowReturn converted = conversion_.Convert(in, out);
        // Both mappings end before the sample is published, because showing and painting map the
        // same buffer again for reading.
        gst_video_frame_unmap(&out);
        gst_video_frame_unmap(&in);
        if (converted != GST_FLOW_OK)
            return converted;
    }
    GstSampleRef sample(gst_sample_new(shown.get(), outCaps_.get(), nullptr, nullptr));
    // A second reference for Show: sample is swapped into the slot below, and Stopped may empty
    // the slot from another thread while the frame is still being presented.
    GstSampleRef frame(gst_sample_ref(sample.get()));
    // A snapshot takes the picture and its counts together: they enter the slot together.
    std::shared_ptr<const RawFrame> counts = conversion_.PassesThrough() ? nullptr : conversion_.CountsOfLastFrame();
    {
        std::lock_guard lock(slotMutex_);
        // After the swaps, sample and counts hold the previous frame. Passed-through frames put
        // null counts in, so counts of an earlier frame cannot linger beside a newer picture.
        newest_.swap(sample);
        newestCounts_.swap(counts);
    }
    sample.reset();  // the replaced frame goes back to its pool outside the lock
    counts.reset();
    framesArrived_.fetch_add(1);
    TellFrameSize(GST_VIDEO_INFO_WIDTH(&outInfo_), GST_VIDEO_INFO_HEIGHT(&outInfo_));
    // Comes after the swap, since without a surface the view's repaint fetches its picture from
    // the slot.
    Show(frame.get());
    return GST_FLOW_OK;
}

void CVideoRenderer::TellFrameSize(std::int32_t width, std::int32_t height)
{
    // The remembered size starts at 0x0, so the first frame is reported. Frames of 1920x1080,
    // 1920x1080 and 1280x720 lead to two calls.
    if (!frameSizeObserver_ || (width == lastFrameWidth_ && height == lastFrameHeight_))
        return;
    lastFrameWidth_ = width;
    lastFrameHeight_ = height;
    frameSizeObserver_(width, height);
}

// --- the window ---

std::shared_ptr<IVideoSurface> CVideoRenderer::Surface() const
{
    std::lock_guard lock(surfaceMutex_);
    // The copy keeps the surface alive for its user even if OpenSurface replaces it in the
    // meantime.
    return surface_;
}

// With surfaceMutex_ held: opens a surface on the window handed over, while the sink runs.
void CVideoRenderer::OpenSurface()
{
    // The counts of a closing surface move into the totals first. If it presented 100 pictures and
    // its successor 20, PicturesPresented answers 120.
    if (surface_) {
        presentedBefore_ += surface_->PicturesPresented();
        presentedAsIsBefore_ += surface_->PicturesPresentedAsIs();
    }
    // The old surface is let go before a new one is opened on the window. When a condition below
    // fails, the function has simply closed it, which is how Stopped uses it.
    surface_.reset();
    if (windowHandle_ != 0 && windowOpenable_ && surfaceOpener_)
        surface_ = surfaceOpener_(windowHandle_, windowSize_);
}

void CVideoRenderer::SetWindowHandle(guintptr handle)
{
    {
        std::lock_guard lock(surfaceMutex_);
        // The same handle passes when it has no surface yet, so handing a window over again
        // retries the opening.
        if (handle == windowHandle_ && (surface_ || handle == 0))
            return;
        windowHandle_ = handle;
        OpenSurface();
    }
    // Outside the lock on purpose: Expose takes surfaceMutex_ again through Surface, and a
    // std::mutex cannot be locked twice by one thread.
    Expose();
}

void CVideoRenderer::SetRenderRectangle(int width, int height)
{
    std::lock_guard lock(surfaceMutex_);
    // Remembered even without a surface, because OpenSurface passes it to the opener later.
    windowSize_ = QSize(width, height);
    if (surface_)
        surface_->SetSize(windowSize_);
}

void CVideoRenderer::Expose()
{
    // The newest frame is shown if there is one. Otherwise the surface is filled with black, and
    // only if it is absent or refuses is the view asked to repaint.
    GstSampleRef sample = NewestSample();
    if (sample)
        Show(sample.get());
    else if (const std::shared_ptr<IVideoSurface> bound = Surface(); !bound || !bound->Present([](QPainter& painter, const QRect& area) { painter.fillRect(area, Qt::black); }))
        RequestRepaint();
}

void CVideoRenderer::Started()
{
    tornDown_.store(false);
    bool opened = false;
    {
        std::lock_guard lock(surfaceMutex_);
        windowOpenable_ = true;
        // A surface that survived a stop not meant for good is used again.
        if (!surface_)
            OpenSurface();
        // Noted under the lock and acted on after it, so the repaint handler does not run with
        // surfaceMutex_ held.
        opened = surface_ != nullptr;
    }
    // The view lets the window cover it now that frames go there.
    if (opened)
        RequestRepaint();
}

void CVideoRenderer::Stopped(bool forGood)
{
    // After a plain stop the surface, the slot and the pool remain, so the last picture can still
    // be painted.
    if (forGood) {
        // Set before the slot is emptied, so a Paint that starts after the emptying fails and does
        // not paint black.
        tornDown_.store(true);
        {
            std::lock_guard lock(surfaceMutex_);
            // With this false OpenSurface can only close. The window handle is kept, so Started
            // can open the same window again.
            windowOpenable_ = false;
            OpenSurface();  // closes it: the window's frame goes back, the view paints again
        }
        {
            std::lock_guard lock(slotMutex_);
            newest_.reset();
            newestCounts_.reset();
        }
        DeactivatePool(pool_);
        poolAllocator_ = nullptr;
    }
    RequestRepaint();
}

bool CVideoRenderer::ShowsOnWindow() const
{
    const std::shared_ptr<IVideoSurface> bound = Surface();
    return bound && bound->Usable();
}

std::uint64_t CVideoRenderer::PicturesPresented() const
{
    // Read under the lock in which OpenSurface moves the counts, so a surface is neither counted
    // twice nor missed while it is being replaced.
    std::lock_guard lock(surfaceMutex_);
    return presentedBefore_ + (surface_ ? surface_->PicturesPresented() : 0);
}

std::uint64_t CVideoRenderer::PicturesPresentedAsIs() const
{
    std::lock_guard lock(surfaceMutex_);
    return presentedAsIsBefore_ + (surface_ ? surface_->PicturesPresentedAsIs() : 0);
}

// --- showing and painting ---

GstSampleRef CVideoRenderer::NewestSample() const
{
    std::lock_guard lock(slotMutex_);
    // The reference is taken while the lock is held; otherwise ShowFrame could swap the sample out
    // and free it between the read and the ref.
    return GstSampleRef(newest_ ? gst_sample_ref(newest_.get()) : nullptr);
}

void CVideoRenderer::RequestRepaint()
{
    // The handler runs with paintMutex_ held, so it must not call back into functions that take
    // this lock, such as Paint or HasOverlay. In return, once SetRepaintHandler returns, the
    // former handler is no longer running.
    std::lock_guard lock(paintMutex_);
    if (repaintHandler_)
        repaintHandler_();
}

void CVideoRenderer::Show(GstSample* sample)
{
    if (std::shared_ptr<IVideoSurface> bound = Surface(); bound && PresentOn(*bound, sample))
        return;
    RequestRepaint();
}

bool CVideoRenderer::PresentOn(IVideoSurface& target, GstSample* sample)
{
    GstVideoFrame frame;
    if (!MapFrame(sample, frame))
        return false;
    const QImage image = WrapFrame(frame);
    // An overlay has to be blended into the picture, so frames with one skip the direct way and
    // are drawn through a painter.
    bool shown = !HasOverlay() && target.PresentAsIs(gst_sample_get_buffer(sample), frame.info);
    // DrawFrame tells the observer itself, so only the direct way needs this call. The frame must
    // stay mapped until here, as image points into its memory.
    if (shown)
        TellPaintObserver(image);
    else
        shown = target.Present([&](QPainter& painter, const QRect& area) { DrawFrame(painter, area, image); });
    gst_video_frame_unmap(&frame);
    return shown;
}

VideoResult CVideoRenderer::Paint(QPainter& painter, const QRect& target)
{
    // Lets the caller tell a torn-down graph, where nothing is drawn, from one that has no frame
    // yet and gets a black target.
    if (tornDown_.load())
        return kVideoFail;
    GstSampleRef sample = NewestSample();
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
    // The picture keeps its proportions: black bars fill the rest of the target.
    const PixelRect shown = LetterboxRect(image.width(), image.height(), target.width(), target.height());
    // An image of 1920x1080 in an 800x600 target becomes 800x450, which leaves 150 rows to the
    // bars. The offsets are relative to the target, so its own origin is added.
    const QRect picture(target.x() + shown.x, target.y() + shown.y, shown.width, shown.height);
    if (picture != target) {
        // Only the area outside the picture is filled, so no pixel goes black first and is then
        // drawn over.
        const QRegion bars = QRegion(target).subtracted(QRegion(picture));
        for (const QRect& bar : bars)
            painter.fillRect(bar, Qt::black);
    }
    painter.drawImage(picture, image);
    std::lock_guard lock(paintMutex_);
    if (!overlayImage_.isNull()) {
        // The overlay's edges are fractions of the picture, not of the target, so it stays in
        // place on the video whatever the bars. In an 800 pixel wide picture, left 0.75 and right
        // 1.0 give an offset of 600 and a width of 200.
        const QRectF dest(picture.x() + overlayRect_.left * picture.width(),
                          picture.y() + overlayRect_.top * picture.height(),
                          (overlayRect_.right - overlayRect_.left) * picture.width(),
                          (overlayRect_.bottom - overlayRect_.top) * picture.height());
        // Keeps the overlay's opacity from staying set on the caller's painter.
        painter.save();
        painter.setOpacity(overlayAlpha_);
        painter.drawImage(dest, overlayImage_);
        painter.restore();
    }
    // The observer gets the frame at its native size and without the overlay. It is called under
    // paintMutex_, so it must not use the setters that take this lock.
    if (paintObserver_)
        paintObserver_(image);
}

bool CVideoRenderer::HasOverlay()
{
    std::lock_guard lock(paintMutex_);
    return !overlayImage_.isNull();
}

void CVideoRenderer::TellPaintObserver(const QImage& image)
{
    std::lock_guard lock(paintMutex_);
    if (paintObserver_)
        paintObserver_(image);
}

QImage CVideoRenderer::CurrentImage() const
{
    return CurrentFrame().picture;
}

CVideoRenderer::ShownFrame CVideoRenderer::CurrentFrame() const
{
    GstSampleRef sample;
    ShownFrame shown;
    {
        // Picture and counts are taken in one locked step, matching the paired swap in ShowFrame.
        // Mapping and copying follow outside it, so the streaming thread is not held up.
        std::lock_guard lock(slotMutex_);
        sample.reset(newest_ ? gst_sample_ref(newest_.get()) : nullptr);
        shown.counts = newestCounts_;
    }
    GstVideoFrame frame;
    // Returning an empty result also drops the counts already taken, so counts are not handed out
    // without their picture.
    if (!sample || !MapFrame(sample.get(), frame))
        return {};
    // A deep copy, because the wrapped image loses its memory with the unmap below.
    shown.picture = WrapFrame(frame).copy();
    gst_video_frame_unmap(&frame);
    return shown;
}
