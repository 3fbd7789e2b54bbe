#pragma once

#include "GstRef.h"
#include "IVideoView.h"
#include "MeasurementBox.h"
#include "VideoResult.h"

#include <QImage>
#include <QRect>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

class QPainter;

// The video renderer: an appsink taking BGRx frames, named "Video Renderer".
//
// Threading: frames arrive on a GStreamer streaming thread (OnNewSample), which only swaps the
// newest sample into a slot under a short lock and asks the bound view for a repaint. Painting,
// binding and the overlay run on the user-interface thread, which takes a reference to the
// newest sample under the same lock and draws from the buffer's own memory (no copy).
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
    // The view the frames are painted into; none unbinds.
    void SetClippingWindow(IVideoView* view);
    // Native size before the first frame tells it (the size of the applied format).
    void SetExpectedSize(std::int32_t width, std::int32_t height);
    VideoResult GetNativeVideoSize(std::int32_t& width, std::int32_t& height) const;

    // Draws the newest frame stretched over target, then the overlay. Without a frame the
    // target is filled with the border colour (black).
    VideoResult RepaintVideo(QPainter& painter, const QRect& target);
    // Blends image over every following frame at dest (video-relative) with opacity alpha.
    void SetAlphaBitmap(const QImage& image, const RelativeRect& dest, float alpha);
    // Called on the user-interface thread with every frame just painted (measurements); the image
    // wraps the frame's own memory and is valid during the call only.
    void SetPaintObserver(std::function<void(const QImage&)> observer) { paintObserver = std::move(observer); }
    // A copy of the newest frame (null image when none arrived).
    QImage CurrentImage() const;

    std::uint64_t FramesArrived() const { return framesArrived.load(); }

private:
    static GstFlowReturn OnNewSample(GstAppSink* appSink, gpointer self);
    GstSampleRef NewestSample() const;

    GstElementRef sink;
    mutable std::mutex slotMutex;  // guards newest
    GstSampleRef newest;
    std::atomic<IVideoView*> view{nullptr};
    std::atomic<std::uint64_t> framesArrived{0};
    std::int32_t expectedWidth = 0;
    std::int32_t expectedHeight = 0;
    QImage overlayImage;
    RelativeRect overlayRect;
    float overlayAlpha = 0;
    std::function<void(const QImage&)> paintObserver;
};
