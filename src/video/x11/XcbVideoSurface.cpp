/*
 * Puts video pictures into an X window through shared memory, along two paths. Present paints into
 * a picture the surface owns, while PresentAsIs puts a GStreamer buffer directly when its memory
 * came from FrameAllocator. Both run under the one lock, ask CanPut first or last among their
 * checks, and need SetWindow to have set the window, graphics context and depth. While failed_ is
 * set, both return false, which leaves the painting to the caller.
 */
#include "XcbVideoSurface.h"

#include "XcbShmAllocator.h"

#include <QPainter>

std::shared_ptr<XcbVideoSurface> XcbVideoSurface::Open(const char* displayName)
{
    std::shared_ptr<XcbDisplay> display = XcbDisplay::Connect(displayName);
    if (!display)
        return nullptr;
    return std::shared_ptr<XcbVideoSurface>(new XcbVideoSurface(std::move(display)));
}

std::shared_ptr<IVideoSurface> OpenXcbVideoSurface(guintptr window, QSize size)
{
    std::shared_ptr<XcbVideoSurface> opened = XcbVideoSurface::Open();
    if (!opened || !opened->SetWindow(static_cast<std::uint32_t>(window), size))
        return nullptr;
    return opened;
}

XcbVideoSurface::XcbVideoSurface(std::shared_ptr<XcbDisplay> opened) : display_(std::move(opened)) {}

XcbVideoSurface::~XcbVideoSurface()
{
    // The connection may outlive the surface (frame memory still in GStreamer's hands keeps it).
    DropWindow();
}

void XcbVideoSurface::ReleaseShownFrame()
{
    shownFrameRead_.Wait(display_->Connection());
    shownFrame_.reset();
}

bool XcbVideoSurface::SetWindow(std::uint32_t newWindow, QSize newSize)
{
    std::lock_guard lock(mutex_);
    // The old window's state goes first, so a refusal below leaves window_ at 0.
    DropWindow();
    depth_ = display_->Rgb32DepthOf(newWindow);
    // A one-pixel segment tells whether the display can read our memory at all.
    if (depth_ == 0 || !XcbShmImage::Create(display_->Connection(), QSize(1, 1))) {
        failed_.store(true);
        return false;
    }
    xcb_connection_t* connection = display_->Connection();
    // A graphics context works only with drawables of the root and depth it was made for, so each
    // window gets its own.
    gc_ = xcb_generate_id(connection);
    // No exposure events for our puts: nobody reads them.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, gc_, newWindow, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    window_ = newWindow;
    size_ = newSize;
    return true;
}

void XcbVideoSurface::SetSize(QSize newSize)
{
    std::lock_guard lock(mutex_);
    // The shared picture is left alone here; Present sees that its size differs and replaces it.
    size_ = newSize;
}

void XcbVideoSurface::Detach()
{
    std::lock_guard lock(mutex_);
    DropWindow();
}

void XcbVideoSurface::DropWindow()
{
    ReleaseShownFrame();
    // Destroying the picture waits until the display has read it, so this may block for a moment
    // with the lock held.
    picture_.reset();
    FreeGc();
    window_ = 0;
}

void XcbVideoSurface::FreeGc()
{
    if (gc_ == 0)
        return;
    xcb_free_gc(display_->Connection(), gc_);
    xcb_flush(display_->Connection());
    // Zero means no context, so that Detach followed by the destructor does not free the same id
    // twice.
    gc_ = 0;
}

bool XcbVideoSurface::CanPut()
{
    if (window_ == 0 || size_.isEmpty() || failed_.load())
        return false;
    // An error of the display (the last put included) means it no longer takes our pictures.
    if (!display_->TakeErrors()) {
        failed_.store(true);
        return false;
    }
    return true;
}

bool XcbVideoSurface::Present(const PaintFunction& paint)
{
    std::lock_guard lock(mutex_);
    if (!CanPut())
        return false;
    if (!picture_ || picture_->Size() != size_) {
        // The old picture is destroyed before the new one is made, so two full-size segments are
        // not held at once.
        picture_.reset();
        picture_ = XcbShmImage::Create(display_->Connection(), size_);
        if (!picture_) {
            failed_.store(true);
            return false;
        }
    }
    // A frame put earlier by PresentAsIs is given back here too; otherwise its buffer would stay
    // held for as long as painted pictures follow.
    ReleaseShownFrame();
    picture_->WaitUntilRead();
    QImage pixels = picture_->Pixels();
    {
        // The painter ends with this block, so painting is finished before the pixels are put.
        QPainter painter(&pixels);
        paint(painter, QRect(QPoint(0, 0), size_));
    }
    picture_->PutTo(window_, gc_, depth_);
    presented_.fetch_add(1);
    return true;
}

GstAllocator* XcbVideoSurface::FrameAllocator()
{
    std::lock_guard lock(mutex_);
    // Made on the first request and kept by the surface: the caller gets a pointer without a
    // reference of its own. After a failure no new allocator is made, but one made earlier is
    // still returned.
    if (!allocator_ && !failed_.load())
        allocator_.reset(NewXcbShmAllocator(display_));
    return allocator_.get();
}

bool XcbVideoSurface::PresentAsIs(GstBuffer* buffer, const GstVideoInfo& info)
{
    std::lock_guard lock(mutex_);
    // The put does not scale or convert, so the frame must match the window's size and pixel
    // format, and it names one segment, hence the single memory. CanPut stands last: a frame that
    // does not fit is turned down without taking the display's errors or marking the surface
    // failed.
    if (!allocator_ || GST_VIDEO_INFO_WIDTH(&info) != size_.width() || GST_VIDEO_INFO_HEIGHT(&info) != size_.height() ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx || gst_buffer_n_memory(buffer) != 1 || !CanPut())
        return false;
    xcb_shm_seg_t segment = 0;
    std::uint32_t offset = 0;
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    if (!XcbShmSegmentOf(allocator_.get(), gst_buffer_peek_memory(buffer, 0), segment, offset) || stride % 4 != 0)
        return false;
    // By now (a frame later) the display has long read the previous frame: this does not wait.
    ReleaseShownFrame();
    xcb_connection_t* connection = display_->Connection();
    const auto width = static_cast<std::uint16_t>(size_.width());
    const auto height = static_cast<std::uint16_t>(size_.height());
    // The put takes the row length in pixels, not bytes, which is why the stride had to be a
    // multiple of 4. A frame 1000 pixels wide with a stride of 4096 is described as 1024 wide, of
    // which 1000 are drawn.
    xcb_shm_put_image(connection, window_, gc_, static_cast<std::uint16_t>(stride / 4), height, 0, 0, width, height, 0,
                      0, depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment,
                      offset + static_cast<std::uint32_t>(GST_VIDEO_INFO_PLANE_OFFSET(&info, 0)));
    // Only one frame is tracked, so the previous one had to be released above before its reference
    // and round trip are replaced here.
    shownFrame_.reset(gst_buffer_ref(buffer));
    shownFrameRead_.Send(connection);
    xcb_flush(connection);
    presented_.fetch_add(1);
    presentedAsIs_.fetch_add(1);
    return true;
}
