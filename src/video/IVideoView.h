#pragma once

#include <QSize>

// The window the video is shown in, as the video object sees it.
class IVideoView {
public:
    virtual ~IVideoView() = default;
    // Size of the client area in pixels (user-interface thread).
    virtual QSize ClientSize() const = 0;
    // Asks for a repaint soon. Called from streaming threads when a frame arrives: must not
    // block and must not paint itself.
    virtual void RequestRepaint() = 0;
};
