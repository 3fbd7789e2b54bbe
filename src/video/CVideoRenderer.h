#pragma once

#include "GstRef.h"
#include "IVideoSurface.h"
#include "IVideoView.h"
#include "MeasurementBox.h"
#include "VideoResult.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QPainter;

// The video renderer: an appsink taking BGRx frames, named "Video Renderer".
//
// Threading: frames arrive on a GStreamer streaming thread (OnNewSample), which swaps the newest
// sample into a slot under a short lock. Where the bound view offers a video surface, the
// streaming thread presents the frame on it at once, as a platform video renderer draws into
// its window; otherwise it asks the view for a repaint, and the view paints on the
// user-interface thread. Either way the frame is drawn from the buffer's own memory. Binding runs
// on the user-interface thread; the overlay and the paint observer may be changed there while
// frames are drawn on the streaming thread (paintMutex).
class CVideoRenderer {
public:
    CVideoRenderer();
    ~CVideoRenderer();
    CVideoRenderer(const CVideoRenderer&) = delete;
    CVideoRenderer& operator=(const CVideoRenderer&) = delete;

    bool IsValid() const { return sink != nullptr; }
    GstElement* Element() const { return sink.get(); }

    // Renders each frame as it arrives (false) or at its time on the pipeline clock (true).
    void SetSync(bool sync);
    // The view the frames are painted into; none unbinds. The view must stay until it is
    // unbound or the renderer goes.
    void SetClippingWindow(IVideoView* view);
    // Native size before the first frame tells it (the size of the applied format).
    void SetExpectedSize(std::int32_t width, std::int32_t height);
    VideoResult GetNativeVideoSize(std::int32_t& width, std::int32_t& height) const;

    // Draws the newest frame stretched over target, then the overlay. Without a frame the
    // target is filled with the border colour (black).
    VideoResult RepaintVideo(QPainter& painter, const QRect& target);
    // Blends image over every following frame at dest (video-relative) with opacity alpha.
    void SetAlphaBitmap(const QImage& image, const RelativeRect& dest, float alpha);
    // Called with every frame just painted (measurements), on the thread that painted it: the
    // streaming thread when a video surface shows the frames, else the user-interface thread.
    // The image wraps the frame's own memory and is valid during the call only.
    void SetPaintObserver(std::function<void(const QImage&)> observer);
    // Called on the streaming thread with the size of the first frame and of every frame whose
    // size differs from the one before. Set before the graph runs.
    void SetFrameSizeObserver(std::function<void(std::int32_t width, std::int32_t height)> observer);
    // A copy of the newest frame (null image when none arrived).
    QImage CurrentImage() const;

    std::uint64_t FramesArrived() const { return framesArrived.load(); }

private:
    static GstFlowReturn OnNewSample(GstAppSink* appSink, gpointer self);
    static GstPadProbeReturn OfferSurfaceMemory(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    GstSampleRef NewestSample() const;
    std::shared_ptr<IVideoSurface> BoundSurface() const;
    // Shows sample on the bound surface, else asks the view for a repaint.
    void Show(GstSample* sample);
    // Shows sample (none: black) on surface, as it is where the surface can, else painted with
    // the overlay; false when the surface could not show it.
    bool PresentOn(IVideoSurface& surface, GstSample* sample);
    // Draws sample (none: black) stretched over target, then the overlay; tells the paint observer.
    void DrawSample(QPainter& painter, const QRect& target, GstSample* sample);
    // The same for a frame already mapped.
    void DrawFrame(QPainter& painter, const QRect& target, const QImage& image);
    bool HasOverlay();
    void TellPaintObserver(const QImage& image);
    // The newest frame again, after the surface lost its content.
    void PresentNewest();

    GstElementRef sink;
    mutable std::mutex slotMutex;  // guards newest
    GstSampleRef newest;
    std::atomic<IVideoView*> view{nullptr};
    mutable std::mutex surfaceMutex;  // guards surface
    std::shared_ptr<IVideoSurface> surface;
    std::atomic<std::uint64_t> framesArrived{0};
    std::int32_t expectedWidth = 0;
    std::int32_t expectedHeight = 0;
    std::mutex paintMutex;  // guards the overlay and the paint observer
    QImage overlayImage;
    RelativeRect overlayRect;
    float overlayAlpha = 0;
    std::function<void(const QImage&)> paintObserver;
    std::function<void(std::int32_t, std::int32_t)> frameSizeObserver;
    std::int32_t lastFrameWidth = 0;   // streaming thread only
    std::int32_t lastFrameHeight = 0;  // streaming thread only
    void TellFrameSize(GstSample* sample);
};
