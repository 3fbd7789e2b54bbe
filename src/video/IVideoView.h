#pragma once

#include <QSize>

#include <memory>

class IVideoSurface;

// The window the video is shown in, as the video object sees it.
class IVideoView {
public:
    virtual ~IVideoView() = default;
    // Size of the client area in pixels (user-interface thread).
    virtual QSize ClientSize() const = 0;
    // Asks for a repaint soon. Called from streaming threads when a frame arrives: must not
    // block and must not paint itself.
    virtual void RequestRepaint() = 0;
    // The surface the renderer may show frames on directly, or none when every frame goes
    // through RequestRepaint and the view's own painting (user-interface thread). A renderer may
    // hold it past the view: once the view's window is gone it refuses every picture.
    virtual std::shared_ptr<IVideoSurface> VideoSurface() { return nullptr; }
};
