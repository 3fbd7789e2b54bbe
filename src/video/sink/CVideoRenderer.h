#pragma once

#include "FrameConversion.h"
#include "GstRef.h"
#include "IVideoSurface.h"
#include "MeasurementBox.h"
#include "VideoResult.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QPainter;
struct RawFrame;
class ThermalView;

// The video renderer: the C++ side of the player's own video sink element "vexovideosink" (a
// GstVideoSink implementing GstVideoOverlay, registered by the program itself, see
// VideoSinkElement.h), named "Video Renderer" in the graphs. It is the end of every graph's
// picture chain:
//
//   ... -> [decoder] -> vexovideosink: conversion (FrameConversion: fast rows, GStreamer's
//          converter, or the thermal view's gain and palette for 16-bit grey) into BGRx frames
//          -> presenter: a video surface on the window handed over with set_window_handle,
//             opened by the surface opener the view gives (on X: XcbVideoSurface, X shared
//             memory, frames put as they are where they fill the window), else the view's
//             repaint, painted on the user-interface thread (Paint, the Qt fallback)
//
// The element owns this object (made and deleted with it); the video object and the view each
// hold a reference to the element, never to each other.
//
// Threading: frames arrive on the sink's streaming thread (ShowFrame), which converts each into a
// buffer of its own pool (X shared memory when a surface is open), swaps it into the newest-frame
// slot under a short lock and presents it on the surface at once; without a surface it calls the
// repaint handler, and the view paints on the user-interface thread. The window handle, render
// rectangle, expose, repaint handler, overlay and paint observer are set on the user-interface
// thread while frames are drawn on the streaming thread (surfaceMutex_, paintMutex_). Caps are set
// on the streaming thread; the frame-size observer and the surface opener are set before the
// graph runs.
class CVideoRenderer {
public:
    // Opens a video surface on a native window of the given size; null when it cannot draw into it.
    using SurfaceOpener = std::function<std::shared_ptr<IVideoSurface>(guintptr window, QSize size)>;

    // A new "vexovideosink" element (its floating reference sunk), named name, mapping 16-bit grey
    // through thermal when given. Empty when the element cannot be made.
    static GstElementRef Make(const char* name = "Video Renderer", std::shared_ptr<ThermalView> thermal = nullptr);
    // The renderer of a "vexovideosink" element; null for any other element.
    static CVideoRenderer* Of(GstElement* element);

    explicit CVideoRenderer(GstElement* element);
    // Set by Make, before the graph runs.
    void SetThermal(std::shared_ptr<ThermalView> thermal) { conversion_.SetThermal(std::move(thermal)); }
    ~CVideoRenderer();
    CVideoRenderer(const CVideoRenderer&) = delete;
    CVideoRenderer& operator=(const CVideoRenderer&) = delete;

    GstElement* Element() const { return element_; }

    // --- the video object's side ---
    // Renders each frame as it arrives (false) or at its time on the pipeline clock (true).
    void SetSync(bool sync);
    // Native size before the first frame tells it (the size of the applied format).
    void SetExpectedSize(std::int32_t width, std::int32_t height);
    VideoResult GetNativeVideoSize(std::int32_t& width, std::int32_t& height) const;
    // Blends image over every following frame at dest (video-relative) with opacity alpha.
    void SetAlphaBitmap(const QImage& image, const RelativeRect& dest, float alpha);
    // True once an image is blended over the frames (SetAlphaBitmap).
    bool HasOverlay();
    // Called with every frame just shown (measurements), on the thread that showed it: the
    // streaming thread when a video surface shows the frames, else the user-interface thread.
    // The image wraps the frame's own memory and is valid during the call only.
    void SetPaintObserver(std::function<void(const QImage&)> observer);
    // Called on the streaming thread with the size of the first frame and of every frame whose
    // size differs from the one before. Set before the graph runs.
    void SetFrameSizeObserver(std::function<void(std::int32_t width, std::int32_t height)> observer);
    // A copy of the newest frame (null image when none arrived).
    QImage CurrentImage() const;
    // The newest frame as shown, and for 16-bit frames the counts it was made from: both of the
    // same frame, taken together.
    struct ShownFrame {
        QImage picture;  // a copy; null when no frame arrived
        std::shared_ptr<const RawFrame> counts;
    };
    ShownFrame CurrentFrame() const;
    // Frames converted and handed on to be shown.
    std::uint64_t FramesArrived() const { return framesArrived_.load(); }
    // While hidden (its view is not shown: a wall tile behind an enlarged one, a tile of a wall
    // put away) frames are counted as arrived, so the stream watch sees them, but neither
    // converted nor shown. Any thread.
    void SetHidden(bool hidden) { hidden_.store(hidden); }
    bool IsHidden() const { return hidden_.load(); }

    // --- the view's side (besides GstVideoOverlay's set_window_handle, set_render_rectangle and
    // expose on the element) ---
    // Called from the streaming thread when a frame must be painted by the view (no surface, or
    // the surface refused it), and once the sink stops: must not block or paint. None: nobody.
    void SetRepaintHandler(std::function<void()> handler);
    // Draws the newest frame over target in its own proportions (black bars beside or above it),
    // then the overlay on the picture. Without a frame the target is filled with black; kVideoFail (nothing drawn) once the sink has stopped for good (its
    // graph was torn down).
    VideoResult Paint(QPainter& painter, const QRect& target);
    // True while frames go to a video surface on the window (the view need not paint them).
    bool ShowsOnWindow() const;
    // Pictures shown on video surfaces by this sink, and of those frames shown as they are.
    std::uint64_t PicturesPresented() const;
    std::uint64_t PicturesPresentedAsIs() const;
    // How surfaces are opened on a window handle: the view that hands over its window gives the
    // opener of its platform (see OpenXcbVideoSurface). None by default: without one no surface
    // is opened and the view paints every frame, so the video library itself needs no display.
    // Set before the window is handed over.
    void SetSurfaceOpener(SurfaceOpener opener);

    // --- the element's side (VideoSinkElement.cpp) ---
    bool SetCaps(GstCaps* caps);
    void ProposeAllocation(GstQuery* query);
    void FrameReceived();
    GstFlowReturn ShowFrame(GstBuffer* buffer);
    void SetWindowHandle(guintptr handle);
    void SetRenderRectangle(int width, int height);
    void Expose();
    // READY -> PAUSED (started) and PAUSED -> READY / READY -> NULL (stopped; torn down).
    void Started();
    void Stopped(bool tornDown);

private:
    GstSampleRef NewestSample() const;
    std::shared_ptr<IVideoSurface> Surface() const;
    void OpenSurface();
    // The buffer a frame is converted into; null when none can be had.
    GstBuffer* AcquireOutput();
    // Shows sample on the surface, else asks the view for a repaint.
    void Show(GstSample* sample);
    bool PresentOn(IVideoSurface& surface, GstSample* sample);
    void DrawSample(QPainter& painter, const QRect& target, GstSample* sample);
    void DrawFrame(QPainter& painter, const QRect& target, const QImage& image);
    void TellPaintObserver(const QImage& image);
    void TellFrameSize(std::int32_t width, std::int32_t height);
    void RequestRepaint();

    GstElement* const element_;  // owns this object

    // Streaming thread only.
    FrameConversion conversion_;
    GstVideoInfo inInfo_{};
    GstVideoInfo outInfo_{};
    GstCapsRef outCaps_;
    GstObjectRef<GstBufferPool> pool_;
    GstAllocator* poolAllocator_ = nullptr;  // the allocator pool was made with (not a reference)
    std::int32_t lastFrameWidth_ = 0;
    std::int32_t lastFrameHeight_ = 0;

    mutable std::mutex slotMutex_;  // guards newest_ and its counts
    GstSampleRef newest_;
    std::shared_ptr<const RawFrame> newestCounts_;

    mutable std::mutex surfaceMutex_;  // guards the members below
    std::shared_ptr<IVideoSurface> surface_;
    guintptr windowHandle_ = 0;
    QSize windowSize_;
    bool windowOpenable_ = false;  // the sink runs: a window handed over may be opened
    SurfaceOpener surfaceOpener_;
    std::uint64_t presentedBefore_ = 0;  // by surfaces closed since
    std::uint64_t presentedAsIsBefore_ = 0;

    std::mutex paintMutex_;  // guards the overlay, the paint observer and the repaint handler
    QImage overlayImage_;
    RelativeRect overlayRect_;
    float overlayAlpha_ = 0;
    std::function<void(const QImage&)> paintObserver_;
    std::function<void()> repaintHandler_;

    std::function<void(std::int32_t, std::int32_t)> frameSizeObserver_;
    std::atomic<std::uint64_t> framesArrived_{0};
    std::atomic<bool> tornDown_{false};
    std::atomic<bool> hidden_{false};
    std::int32_t expectedWidth_ = 0;
    std::int32_t expectedHeight_ = 0;
};
