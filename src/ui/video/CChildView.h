#pragma once

#include "GstRef.h"
#include "IVideoView.h"

#include <QFrame>

class QMouseEvent;
class QPainter;

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CVideoRenderer;
class CVideoSurfaceWidget;

// The video view: the child of the main window's client area the video is shown in.
// Without border, with a sunken client edge, arrow cursor, window-background colour.
//
// It takes each graph's video sink (SetVideoSink) and hands it a window: on an X display a
// native child window over the client area (CVideoSurfaceWidget), which the sink draws every
// frame into from GStreamer's streaming thread; elsewhere, where the sink cannot draw into it
// (or with VEXO_VIDEO_SURFACE=qt), the sink asks for repaints and paintEvent paints its newest
// frame (the sink's Qt fallback) as the view's background: through the background painter the
// window sets (the video object's PaintVideo), or, without one, through its sink's renderer. The
// view knows the sink only, never the video object.
//
// Threading: user-interface thread, except the sink's repaint requests, which come from
// GStreamer's streaming thread; at most one repaint at a time is posted to the user-interface
// thread.
class CChildView : public QFrame, public IVideoView {
    Q_OBJECT
public:
    explicit CChildView(QWidget* parent = nullptr);
    ~CChildView() override;

    QSize ClientSize() const override;
    void SetVideoSink(GstElement* sink) override;
    SinkWindow WindowForSink() override;
    // The renderer of the sink shown (null without one).
    CVideoRenderer* Renderer() const { return renderer_; }

    // Frames painted by the view or shown by its sinks in its window.
    std::uint64_t FramesPainted() const;
    // Told where the pointer is over the client area (client coordinates) as it moves, and
    // none when it leaves.
    void SetPointerObserver(std::function<void(std::optional<QPoint>)> observer);
    // Paints the video as the view's background into the client area (the painter's origin at
    // its top left); false when there is none, and the window-background colour shows.
    using BackgroundPainter = std::function<bool(QPainter&)>;
    // A mouse button or move over the client area (client coordinates), over the view or the
    // native window on it; the handler returns true when it took the event.
    struct Mouse {
        enum class Kind { Press, Move, Release } kind;
        QPoint at;
        Qt::MouseButton button;    // the one pressed or released (none for a move)
        Qt::MouseButtons buttons;  // held
    };
    void SetMouseHandler(std::function<bool(const Mouse&)> handler) { mouseHandler_ = std::move(handler); }
    void SetBackgroundPainter(BackgroundPainter painter) { backgroundPainter_ = std::move(painter); }
    // Offered every press and double-click first, before the mouse handler (a wall tile takes the
    // focus on a press, enlarges on a double-click, opens its menu on the right button); true when
    // it took the event.
    void SetPressObserver(std::function<bool(const QMouseEvent&)> observer) { pressObserver_ = std::move(observer); }
    // Whether the picture is wanted at all: a wall tile behind an enlarged one, or on its way out,
    // is not shown, and its sinks count its frames without converting them.
    void SetPictureWanted(bool wanted);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The native window for sinks, made on first use; null where sinks cannot draw into one.
    CVideoSurfaceWidget* SurfaceWidget();
    // Hands the sink the window (or none) and its size.
    void HandOverWindow();
    void RequestRepaint();
    void ShowRepaint();
    void ReleaseSink();
    bool PaintBackground(QPainter& painter, const QSize& client);

    std::atomic<bool> repaintPending_{false};
    std::atomic<std::uint64_t> framesPainted_{0};
    std::uint64_t presentedBefore_ = 0;  // by the sinks shown earlier
    GstElementRef sink_;
    CVideoRenderer* renderer_ = nullptr;  // of sink_
    bool surfaceTried_ = false;
    CVideoSurfaceWidget* surfaceWidget_ = nullptr;
    std::function<void(std::optional<QPoint>)> pointerObserver_;
    BackgroundPainter backgroundPainter_;
    void TellPointer(std::optional<QPoint> at);
    // Offers a mouse event at a point of the view itself to the handler.
    bool OfferMouse(const QMouseEvent& event, QPoint inView);
    std::function<bool(const Mouse&)> mouseHandler_;
    std::function<bool(const QMouseEvent&)> pressObserver_;
    bool pictureWanted_ = true;
};
