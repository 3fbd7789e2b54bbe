#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QRect>

#include <cstdint>
#include <functional>

class QPainter;

// A place on screen the renderer can show frames on straight from GStreamer's streaming thread,
// without a trip through the user-interface thread: the way a video window of the platform is
// drawn by the renderer itself. A view offers one where the platform allows it (IVideoView).
class IVideoSurface {
public:
    // Paints a picture into painter over target (the whole surface, in device pixels).
    using PaintFunction = std::function<void(QPainter& painter, const QRect& target)>;

    virtual ~IVideoSurface() = default;

    // User-interface thread. With a handler the surface covers the view and calls the handler
    // (on the user-interface thread) whenever its content was lost and must be presented again;
    // without one it steps aside and the view paints itself.
    virtual void SetExposeHandler(std::function<void()> onExpose) = 0;

    // Any thread. Paints a picture with paint and shows it at once. False when the surface cannot
    // show anything (stepped aside, no window yet, the display refused): the caller then asks the
    // view for a repaint instead.
    virtual bool Present(const PaintFunction& paint) = 0;

    // An allocator of memory the surface can show frames from as they are (PresentAsIs), for the
    // frames' buffers; null when it has none. Any thread.
    virtual GstAllocator* FrameAllocator() { return nullptr; }

    // Any thread. Shows a frame as it is, without painting or copying it: only when its pixels
    // lie in memory of FrameAllocator and it has the surface's size. False otherwise; the caller
    // then paints it with Present.
    virtual bool PresentAsIs(GstBuffer*, const GstVideoInfo&) { return false; }

    // Pictures shown so far.
    virtual std::uint64_t PicturesPresented() const = 0;
};
