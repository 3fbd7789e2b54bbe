#pragma once

#include "GstRef.h"
#include "IVideoSurface.h"
#include "XcbDisplay.h"
#include "XcbRoundTrip.h"
#include "XcbShmImage.h"

#include <QSize>

#include <atomic>
#include <memory>
#include <mutex>

// A video surface on an X window: each picture is painted into memory shared with the display
// and put into the window with one request, from whatever thread presents it (for video,
// GStreamer's streaming thread, inside the video sink). Nothing of it passes through Qt's event
// loop or backing store.
//
// Threading: every operation from any thread (the video sink sets the window from the
// user-interface thread and presents from the streaming thread). One lock serialises pictures
// and window changes.
class XcbVideoSurface final : public IVideoSurface {
public:
    // Null when the display cannot be reached or lacks shared memory.
    static std::shared_ptr<XcbVideoSurface> Open(const char* displayName = nullptr);
    ~XcbVideoSurface() override;

    // The window pictures go into, and its size in pixels. False (and no window) when pictures
    // of 32-bit RGB cannot be put into it as they are, or the display cannot attach shared memory.
    bool SetWindow(std::uint32_t window, QSize size);
    // The window is going: no picture is put from now on, and the frame shown last goes back.
    void Detach();
    // False once the display refused a picture or went away; the view paints itself then.
    bool Usable() const override { return !failed_.load(); }

    void SetSize(QSize size) override;
    bool Present(const PaintFunction& paint) override;
    GstAllocator* FrameAllocator() override;
    bool PresentAsIs(GstBuffer* buffer, const GstVideoInfo& info) override;
    std::uint64_t PicturesPresented() const override { return presented_.load(); }
    // Of those, frames shown as they are, from the decoder's or converter's own buffers.
    std::uint64_t PicturesPresentedAsIs() const override { return presentedAsIs_.load(); }

private:
    explicit XcbVideoSurface(std::shared_ptr<XcbDisplay> display);
    // Lets go of everything that belongs to the window (lock held).
    void DropWindow();
    void FreeGc();
    // Whether a picture can be put now, with the lock held; marks the surface failed when the
    // display reported an error.
    bool CanPut();
    // Once the display has read the frame put last as it is, gives its buffer back.
    void ReleaseShownFrame();

    const std::shared_ptr<XcbDisplay> display_;
    std::mutex mutex_;  // guards the members below
    xcb_window_t window_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::uint8_t depth_ = 0;
    QSize size_;
    std::unique_ptr<XcbShmImage> picture_;
    GstObjectRef<GstAllocator> allocator_;
    // The frame put last as it is: held until the display has read it, so that its memory does
    // not go back to the decoder's pool while the display still reads from it.
    GstBufferRef shownFrame_;
    XcbRoundTrip shownFrameRead_;

    std::atomic<bool> failed_{false};
    std::atomic<std::uint64_t> presented_{0};
    std::atomic<std::uint64_t> presentedAsIs_{0};
};

// The video sink's surface opener for X windows (CVideoRenderer::SurfaceOpener): a surface of its
// own on the display of $DISPLAY, drawing into window; null when it cannot.
std::shared_ptr<IVideoSurface> OpenXcbVideoSurface(guintptr window, QSize size);
