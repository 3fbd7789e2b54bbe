#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QRect>

#include <cstdint>
#include <functional>

class QPainter;

// A window the video sink shows frames in straight from GStreamer's streaming thread, without a
// trip through the user-interface thread: the way a platform's video window is drawn by its
// renderer. The sink opens one on the window handle it is given, through the surface opener the
// view gives it (see CVideoRenderer::SetSurfaceOpener; on X: XcbVideoSurface in x11/).
class IVideoSurface {
public:
    // Paints a picture into painter over target (the whole surface, in device pixels).
    using PaintFunction = std::function<void(QPainter& painter, const QRect& target)>;

    virtual ~IVideoSurface() = default;

    // Any thread. The window's size in pixels (pictures fill it).
    virtual void SetSize(QSize size) = 0;

    // Any thread. Paints a picture with paint and shows it at once. False when the surface cannot
    // show anything (no window, the display refused): the sink then leaves its frames to the
    // view's painting.
    virtual bool Present(const PaintFunction& paint) = 0;

    // An allocator of memory the surface can show frames from as they are (PresentAsIs), for the
    // frames' buffers; null when it has none. Any thread.
    virtual GstAllocator* FrameAllocator() { return nullptr; }

    // Any thread. Shows a frame as it is, without painting or copying it: only when its pixels
    // lie in memory of FrameAllocator and it has the surface's size. False otherwise; the caller
    // then paints it with Present.
    virtual bool PresentAsIs(GstBuffer*, const GstVideoInfo&) { return false; }

    // False once the display refused a picture or went away.
    virtual bool Usable() const = 0;

    // Pictures shown so far, and of those the frames shown as they are.
    virtual std::uint64_t PicturesPresented() const = 0;
    virtual std::uint64_t PicturesPresentedAsIs() const { return 0; }
};
