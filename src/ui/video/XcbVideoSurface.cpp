/*
 * Paints video pictures into shared memory and has the X display copy them into a window.
 * SetWindow must have succeeded and an expose handler must be set before Present puts a picture.
 * Nothing here clears the failed flag, so after a refusal Present keeps returning false.
 */
#include "XcbVideoSurface.h"

#include <QPainter>

std::shared_ptr<XcbVideoSurface> XcbVideoSurface::Open(const char* displayName)
{
    std::unique_ptr<XcbDisplay> display = XcbDisplay::Connect(displayName);
    if (!display)
        return nullptr;
    return std::shared_ptr<XcbVideoSurface>(new XcbVideoSurface(std::move(display)));
}

XcbVideoSurface::XcbVideoSurface(std::unique_ptr<XcbDisplay> opened) : display(std::move(opened)) {}

bool XcbVideoSurface::SetWindow(std::uint32_t newWindow, QSize newSize)
{
    std::lock_guard lock(mutex);
    picture.reset();
    FreeGc();
    // Stays 0 unless the checks below pass, so a refused window gets no pictures.
    window = 0;
    depth = display->Rgb32DepthOf(newWindow);
    // A one-pixel segment tells whether the display can read our memory at all.
    if (depth == 0 || !XcbShmImage::Create(display->Connection(), QSize(1, 1))) {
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
    picture.reset();
    FreeGc();
    window = 0;
}

void XcbVideoSurface::FreeGc()
{
    if (gc == 0)
        return;
    xcb_free_gc(display->Connection(), gc);
    xcb_flush(display->Connection());
    gc = 0;
}

void XcbVideoSurface::Expose()
{
    if (exposeHandler)
        exposeHandler();
}

void XcbVideoSurface::SetCoverHandler(std::function<void(bool)> onCoverChanged)
{
    coverHandler = std::move(onCoverChanged);
}

void XcbVideoSurface::SetExposeHandler(std::function<void()> onExpose)
{
    exposeHandler = std::move(onExpose);
    const bool cover = exposeHandler && Usable();
    {
        // The lock ends before the cover handler runs, so the handler may call back into the
        // surface.
        std::lock_guard lock(mutex);
        covering = cover;
    }
    if (coverHandler)
        coverHandler(cover);
}

bool XcbVideoSurface::Present(const PaintFunction& paint)
{
    std::lock_guard lock(mutex);
    if (!covering || window == 0 || size.isEmpty() || failed.load())
        return false;
    // The shared memory has a fixed size, so a resized window gets a new picture.
    if (!picture || picture->Size() != size) {
        picture.reset();
        picture = XcbShmImage::Create(display->Connection(), size);
    }
    // An error of the display (the last put included) means it no longer takes our pictures.
    if (!picture || !display->TakeErrors()) {
        failed.store(true);
        return false;
    }
    // The display may still be reading the last picture from this same memory; painting now would
    // mix two frames.
    picture->WaitUntilRead();
    QImage pixels = picture->Pixels();
    {
        // The painter's scope ends before the put, so painting is finished when the display is
        // told to read.
        QPainter painter(&pixels);
        paint(painter, QRect(QPoint(0, 0), size));
    }
    picture->PutTo(window, gc, depth);
    presented.fetch_add(1);
    return true;
}
