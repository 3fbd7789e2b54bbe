#pragma once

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

    // Pictures shown so far.
    virtual std::uint64_t PicturesPresented() const = 0;
};
