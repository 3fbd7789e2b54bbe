#pragma once

#include "IVideoView.h"

#include <QFrame>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CVMR_Capture;
class CVideoSurfaceWidget;
class XcbVideoSurface;

// The video view: the child of the main window's client area the video is painted into.
// Without border, with a sunken client edge, arrow cursor, window-background colour.
//
// On an X display the view offers the renderer a video surface over its client area, which the
// renderer draws every frame on from GStreamer's streaming thread; elsewhere (or with
// VEXO_VIDEO_SURFACE=qt) frames are painted by paintEvent.
//
// Threading: user-interface thread, except RequestRepaint, which GStreamer's streaming thread
// calls for every frame it does not present itself; it posts at most one repaint at a time to
// the user-interface thread.
class CChildView : public QFrame, public IVideoView {
    Q_OBJECT
public:
    explicit CChildView(QWidget* parent = nullptr);
    ~CChildView() override;

    // The main window's video object; set while the main window is created, for the view's life.
    CVMR_Capture* videoSession = nullptr;

    QSize ClientSize() const override;
    void RequestRepaint() override;
    std::shared_ptr<IVideoSurface> VideoSurface() override;

    // Frames painted by the view or presented on its surface.
    std::uint64_t FramesPainted() const;
    // Told where the pointer is over the client area (client coordinates) as it moves, and
    // none when it leaves.
    void SetPointerObserver(std::function<void(std::optional<QPoint>)> observer);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenSurface();
    void ShowRepaint();

    std::atomic<bool> repaintPending{false};
    std::atomic<std::uint64_t> framesPainted{0};
    bool surfaceTried = false;
    std::shared_ptr<XcbVideoSurface> surface;
    CVideoSurfaceWidget* surfaceWidget = nullptr;
    std::function<void(std::optional<QPoint>)> pointerObserver;
    void TellPointer(std::optional<QPoint> at);
};
