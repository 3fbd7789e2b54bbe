#pragma once

#include "GstRef.h"
#include "IVideoSurface.h"
#include "XcbDisplay.h"
#include "XcbRoundTrip.h"
#include "XcbShmImage.h"

#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// A video surface on an X window: each picture is painted into memory shared with the display
// and put into the window with one request, from whatever thread presents it (for video,
// GStreamer's streaming thread). Nothing of it passes through Qt's event loop or backing store.
//
// Threading: Present, PresentAsIs and FrameAllocator from any thread; everything else on the
// user-interface thread. One lock serialises pictures and the window changes of the
// user-interface thread.
class XcbVideoSurface final : public IVideoSurface {
public:
    // Null when the display cannot be reached or lacks shared memory.
    static std::shared_ptr<XcbVideoSurface> Open(const char* displayName = nullptr);
    ~XcbVideoSurface() override;

    // The window pictures go into, and its size in pixels. False (and no window) when pictures
    // of 32-bit RGB cannot be put into it as they are, or the display cannot attach shared memory.
    bool SetWindow(std::uint32_t window, QSize size);
    void SetSize(QSize size);
    // The window is going: no picture is put from now on.
    void Detach();
    // The window lost its content (user-interface thread): the expose handler presents again.
    void Expose();
    // Told (user-interface thread) whether the surface should cover the view: while a renderer
    // has an expose handler set and the display takes our pictures.
    void SetCoverHandler(std::function<void(bool cover)> onCoverChanged);
    // False once the display refused a picture or went away; the view paints itself then.
    bool Usable() const { return !failed.load(); }

    void SetExposeHandler(std::function<void()> onExpose) override;
    bool Present(const PaintFunction& paint) override;
    GstAllocator* FrameAllocator() override;
    bool PresentAsIs(GstBuffer* buffer, const GstVideoInfo& info) override;
    std::uint64_t PicturesPresented() const override { return presented.load(); }
    // Of those, frames shown as they are, from the decoder's own buffers.
    std::uint64_t PicturesPresentedAsIs() const { return presentedAsIs.load(); }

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

    const std::shared_ptr<XcbDisplay> display;
    std::mutex mutex;  // guards the members below
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
    std::uint8_t depth = 0;
    QSize size;
    bool covering = false;
    std::unique_ptr<XcbShmImage> picture;
    GstObjectRef<GstAllocator> allocator;
    // The frame put last as it is: held until the display has read it, so that its memory does
    // not go back to the decoder's pool while the display still reads from it.
    GstBufferRef shownFrame;
    XcbRoundTrip shownFrameRead;

    std::atomic<bool> failed{false};
    std::atomic<std::uint64_t> presented{0};
    std::atomic<std::uint64_t> presentedAsIs{0};
    std::function<void()> exposeHandler;                 // user-interface thread only
    std::function<void(bool)> coverHandler;              // user-interface thread only
};
