/*
 * Shows pictures in an X window through shared memory, in one of two ways. Present paints into an
 * image the surface owns and puts that; PresentAsIs puts a frame straight from its GStreamer
 * buffer, provided the buffer came from this surface's allocator. Window, size, graphics context
 * and both pictures are guarded by one mutex, as calls come from the user-interface and streaming
 * threads. After a display failure CanPut refuses further pictures, and callers fall back to other
 * painting.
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

XcbVideoSurface::XcbVideoSurface(std::shared_ptr<XcbDisplay> opened) : display(std::move(opened)) {}

XcbVideoSurface::~XcbVideoSurface()
{
    // The connection may outlive the surface (frame memory still in GStreamer's hands keeps it).
    DropWindow();
}

void XcbVideoSurface::ReleaseShownFrame()
{
    // The wait comes before the release: once the reference is gone the buffer may be refilled,
    // and the display could still be reading it.
    shownFrameRead.Wait(display->Connection());
    shownFrame.reset();
}

bool XcbVideoSurface::SetWindow(std::uint32_t newWindow, QSize newSize)
{
    std::lock_guard lock(mutex);
    // Gives up the old window first, so a failure below leaves the surface with no window.
    DropWindow();
    depth = display->Rgb32DepthOf(newWindow);
    // A one-pixel segment tells whether the display can read our memory at all.
    if (depth == 0 || !XcbShmImage::Create(display->Connection(), QSize(1, 1))) {
        // A later SetWindow does not clear this flag, so the refusal outlasts the window that
        // caused it.
        failed.store(true);
        return false;
    }
    xcb_connection_t* connection = display->Connection();
    gc = xcb_generate_id(connection);
    // No exposure events for our puts: nobody reads them.
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, gc, newWindow, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    window = newWindow;
    size = newSize;
    return true;
}

void XcbVideoSurface::SetSize(QSize newSize)
{
    std::lock_guard lock(mutex);
    size = newSize;
}

void XcbVideoSurface::Detach()
{
    std::lock_guard lock(mutex);
    DropWindow();
}

// Expects the caller to hold the mutex, except in the destructor. The shown frame goes first,
// while the connection can still be asked whether it has been read.
void XcbVideoSurface::DropWindow()
{
    ReleaseShownFrame();
    picture.reset();
    FreeGc();
    window = 0;
}

void XcbVideoSurface::FreeGc()
{
    if (gc == 0)
        return;
    xcb_free_gc(display->Connection(), gc);
    // Xcb queues requests; without the flush this one could sit unsent while no pictures follow.
    xcb_flush(display->Connection());
    gc = 0;
}

bool XcbVideoSurface::CanPut()
{
    if (window == 0 || size.isEmpty() || failed.load())
        return false;
    // An error of the display (the last put included) means it no longer takes our pictures.
    if (!display->TakeErrors()) {
        failed.store(true);
        return false;
    }
    return true;
}

bool XcbVideoSurface::Present(const PaintFunction& paint)
{
    // Held while paint runs, so Detach on another thread returns only after a picture in progress
    // has been put.
    std::lock_guard lock(mutex);
    if (!CanPut())
        return false;
    // The image is kept between pictures and made anew when the window size has changed.
    if (!picture || picture->Size() != size) {
        picture.reset();
        picture = XcbShmImage::Create(display->Connection(), size);
        if (!picture) {
            failed.store(true);
            return false;
        }
    }
    ReleaseShownFrame();
    // The same memory is painted each time, so the display must have finished with the previous
    // picture.
    picture->WaitUntilRead();
    QImage pixels = picture->Pixels();
    {
        // The inner scope ends the painter, and with it the drawing, before the pixels are put.
        QPainter painter(&pixels);
        paint(painter, QRect(QPoint(0, 0), size));
    }
    picture->PutTo(window, gc, depth);
    presented.fetch_add(1);
    return true;
}

GstAllocator* XcbVideoSurface::FrameAllocator()
{
    std::lock_guard lock(mutex);
    // Made at the first request and then kept; the surface retains ownership of the pointer
    // returned.
    if (!allocator && !failed.load())
        allocator.reset(NewXcbShmAllocator(display));
    return allocator.get();
}

bool XcbVideoSurface::PresentAsIs(GstBuffer* buffer, const GstVideoInfo& info)
{
    std::lock_guard lock(mutex);
    // The cheap tests come first and CanPut last, so the display is not asked about frames that
    // would be refused anyway. Without an allocator no buffer can lie in its memory.
    if (!allocator || GST_VIDEO_INFO_WIDTH(&info) != size.width() || GST_VIDEO_INFO_HEIGHT(&info) != size.height() ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx || gst_buffer_n_memory(buffer) != 1 || !CanPut())
        return false;
    xcb_shm_seg_t segment = 0;
    std::uint32_t offset = 0;
    const int stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    // The put below gives the row length in whole pixels of 4 bytes, so the stride must divide
    // evenly: 7680 bytes are 1920 pixels.
    if (!XcbShmSegmentOf(allocator.get(), gst_buffer_peek_memory(buffer, 0), segment, offset) || stride % 4 != 0)
        return false;
    // By now (a frame later) the display has long read the previous frame: this does not wait.
    ReleaseShownFrame();
    xcb_connection_t* connection = display->Connection();
    const auto width = static_cast<std::uint16_t>(size.width());
    const auto height = static_cast<std::uint16_t>(size.height());
    xcb_shm_put_image(connection, window, gc, static_cast<std::uint16_t>(stride / 4), height, 0, 0, width, height, 0,
                      0, depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment,
                      offset + static_cast<std::uint32_t>(GST_VIDEO_INFO_PLANE_OFFSET(&info, 0)));
    // Keeps the buffer from returning to its pool while the display reads it; the marker sent
    // next, after the put, is what ReleaseShownFrame waits for.
    shownFrame.reset(gst_buffer_ref(buffer));
    shownFrameRead.Send(connection);
    xcb_flush(connection);
    presented.fetch_add(1);
    presentedAsIs.fetch_add(1);
    return true;
}
