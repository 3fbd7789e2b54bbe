#pragma once

#include <gst/gst.h>

#include <QSize>

#include <cstdint>

// The window the video is shown in, as the video object sees it: while a graph is built, the
// video object hands the view the graph's video sink, and the view hands the sink its window
// (GstVideoOverlay's set_window_handle) or paints the sink's frames itself where it has no
// window the sink can draw into. Neither keeps a pointer to the other's owner.
class IVideoView {
public:
    // The native window a sink draws into and its size in pixels; handle 0: none (the view
    // paints the sink's frames itself).
    struct SinkWindow {
        std::uintptr_t handle = 0;
        int width = 0;
        int height = 0;
    };

    virtual ~IVideoView() = default;
    // User-interface thread: the window for sinks, taken before a build goes to another thread
    // (a sink made there is given it at once, before the view hears of the sink).
    virtual SinkWindow WindowForSink() { return {}; }
    // Size of the client area in pixels (user-interface thread).
    virtual QSize ClientSize() const = 0;
    // User-interface thread. The video sink of the graph being built (a "vexovideosink"); the
    // view keeps a reference until the next one comes or it goes.
    virtual void SetVideoSink(GstElement* sink) = 0;
};
