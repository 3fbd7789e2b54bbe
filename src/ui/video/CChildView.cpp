/*
 * Shows the pictures of one GStreamer video sink at a time, either in a native X window laid over
 * the client area or by painting them itself. SetVideoSink lets go of the old sink, takes the new
 * one with its renderer and hands it the window, which is made at the first request. Repaint
 * requests may come from the streaming thread and are folded into one queued ShowRepaint, which
 * also decides whether the native window covers the view. Mouse input from the view and from the
 * native window meets in OfferMouse and TellPointer, in client coordinates.
 */
#include "CChildView.h"

#include "CVideoRenderer.h"
#include "CVideoSurfaceWidget.h"
#include "XcbVideoSurface.h"

#pragma push_macro("signals")
#undef signals
#include <gst/video/videooverlay.h>
#pragma pop_macro("signals")

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

CChildView::CChildView(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setCursor(Qt::ArrowCursor);
    setBackgroundRole(QPalette::Window);
    // The whole area is painted here (video or background): Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking Qt reports moves just while a button is held, and the pointer observer
    // would miss the rest.
    setMouseTracking(true);
}

CChildView::~CChildView()
{
    // The sink may outlive the view (its graph holds it): it must stop drawing into the window
    // and asking the view for repaints before both go.
    ReleaseSink();
}

QSize CChildView::ClientSize() const
{
    return contentsRect().size();
}

// Cuts the ties in order: first the repaint handler, which captures this view, then the window.
// The sink's picture count is added to presentedBefore_ while renderer_ can still be asked, and
// the reference goes last because renderer_ belongs to the sink.
void CChildView::ReleaseSink()
{
    if (!sink_)
        return;
    renderer_->SetRepaintHandler({});
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink_.get()), 0);
    presentedBefore_ += renderer_->PicturesPresented();
    renderer_ = nullptr;
    sink_.reset();
}

// A sink for which no renderer is found is not kept. The view is then without a sink, and the
// closing ShowRepaint hides the native window.
void CChildView::SetVideoSink(GstElement* offered)
{
    ReleaseSink();
    CVideoRenderer* offeredRenderer = CVideoRenderer::Of(offered);
    if (offeredRenderer) {
        sink_ = AddRef(offered);
        renderer_ = offeredRenderer;
        renderer_->SetRepaintHandler([this] { RequestRepaint(); });
        // The window the view hands over is an X window (SurfaceWidget): the sink draws it
        // through a surface on X.
        renderer_->SetSurfaceOpener(&OpenXcbVideoSurface);
        // A new renderer does not know of an earlier SetPictureWanted, so the kept wish is passed
        // on.
        renderer_->SetHidden(!pictureWanted_);
        HandOverWindow();
    }
    ShowRepaint();
}

IVideoView::SinkWindow CChildView::WindowForSink()
{
    CVideoSurfaceWidget* widget = SurfaceWidget();
    if (!widget)
        return {};
    const QSize size = widget->PixelSize();
    return {static_cast<std::uintptr_t>(widget->NativeWindow()), size.width(), size.height()};
}

// surfaceTried_ is set before the checks, so a refusal is remembered too: later calls get the null
// pointer back without asking again. The widget is a child of the view, which deletes it, and it
// serves one sink after another.
CVideoSurfaceWidget* CChildView::SurfaceWidget()
{
    if (surfaceTried_)
        return surfaceWidget_;
    surfaceTried_ = true;
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        qEnvironmentVariable("VEXO_VIDEO_SURFACE") == QLatin1String("qt"))
        return nullptr;
    surfaceWidget_ = new CVideoSurfaceWidget(
        this,
        [this] {
            // The window stays when a sink is released, so an expose can come while there is none.
            if (sink_)
                gst_video_overlay_expose(GST_VIDEO_OVERLAY(sink_.get()));
        },
        [this] { HandOverWindow(); });
    surfaceWidget_->setGeometry(contentsRect());
    // The pointer over the window is the pointer over the view.
    surfaceWidget_->setMouseTracking(true);
    surfaceWidget_->installEventFilter(this);
    return surfaceWidget_;
}

void CChildView::HandOverWindow()
{
    if (!sink_)
        return;
    auto* overlay = GST_VIDEO_OVERLAY(sink_.get());
    CVideoSurfaceWidget* widget = SurfaceWidget();
    if (!widget) {
        gst_video_overlay_set_window_handle(overlay, 0);
        return;
    }
    // Device pixels, not Qt's logical size: 800 by 600 at a pixel ratio of 2 gives 1600 by 1200.
    // The size goes first, so that it is already set when the window arrives.
    const QSize size = widget->PixelSize();
    gst_video_overlay_set_render_rectangle(overlay, 0, 0, size.width(), size.height());
    gst_video_overlay_set_window_handle(overlay, static_cast<guintptr>(widget->NativeWindow()));
}

// Streaming thread (or the user-interface thread): must not block.
void CChildView::RequestRepaint()
{
    if (repaintPending_.exchange(true))
        return;  // one repaint already on its way shows the newest frame
    // Queued with the view as its context, so ShowRepaint runs on the view's thread and a call
    // still waiting is dropped when the view is destroyed.
    QMetaObject::invokeMethod(this, [this] { ShowRepaint(); }, Qt::QueuedConnection);
}

void CChildView::ShowRepaint()
{
    // Cleared before the state is read: a frame that arrives from here on posts a new repaint
    // instead of being lost.
    repaintPending_.store(false);
    // The window covers the view while the sink draws into it; otherwise the view paints.
    if (surfaceWidget_)
        surfaceWidget_->setVisible(renderer_ && renderer_->ShowsOnWindow());
    update();
}

// Adds up three counts: with 120 frames painted here, 300 presented by earlier sinks and 45 by the
// present one, the result is 465. A change of sink therefore does not set it back.
std::uint64_t CChildView::FramesPainted() const
{
    return framesPainted_.load() + presentedBefore_ + (renderer_ ? renderer_->PicturesPresented() : 0);
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (!surfaceWidget_)
        return;
    surfaceWidget_->setGeometry(contentsRect());
    if (sink_) {
        const QSize size = surfaceWidget_->PixelSize();
        gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(sink_.get()), 0, 0, size.width(), size.height());
    }
}

void CChildView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);  // the sunken edge
    QPainter painter(this);
    const QRect client = contentsRect();
    painter.setClipRect(client);
    painter.translate(client.topLeft());
    // Erasing the background is painting the video; only without video the window-background
    // colour shows.
    if (PaintBackground(painter, client.size())) {
        framesPainted_.fetch_add(1);
        return;
    }
    painter.fillRect(QRect(QPoint(0, 0), client.size()), palette().window());
}

// A background painter that is set has the last word: when it returns false the renderer is not
// tried, and paintEvent fills in the window colour.
bool CChildView::PaintBackground(QPainter& painter, const QSize& client)
{
    if (backgroundPainter_)
        return backgroundPainter_(painter);
    return renderer_ && Succeeded(renderer_->Paint(painter, QRect(QPoint(0, 0), client)));
}

void CChildView::SetPointerObserver(std::function<void(std::optional<QPoint>)> observer)
{
    pointerObserver_ = std::move(observer);
}

void CChildView::TellPointer(std::optional<QPoint> at)
{
    if (pointerObserver_)
        pointerObserver_(at);
}

void CChildView::mouseMoveEvent(QMouseEvent* event)
{
    // The frame's edge is taken off: with an edge of 2 pixels, a pointer at (10, 10) of the view
    // is at (8, 8) of the client area.
    TellPointer(event->position().toPoint() - contentsRect().topLeft());
    if (!OfferMouse(*event, event->position().toPoint()))
        QFrame::mouseMoveEvent(event);
}

void CChildView::mousePressEvent(QMouseEvent* event)
{
    if (!OfferMouse(*event, event->position().toPoint()))
        QFrame::mousePressEvent(event);
}

void CChildView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!OfferMouse(*event, event->position().toPoint()))
        QFrame::mouseReleaseEvent(event);
}

void CChildView::SetPictureWanted(bool wanted)
{
    pictureWanted_ = wanted;
    if (renderer_)
        renderer_->SetHidden(!wanted);
}

// The position comes apart from the event because an event of the native window carries that
// window's coordinates. The press observer is asked first and gets the event as it is. When it
// declines, the mouse handler gets its own form, in which a double-click counts as a press.
bool CChildView::OfferMouse(const QMouseEvent& event, QPoint inView)
{
    if (pressObserver_ &&
        (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick) &&
        pressObserver_(event))
        return true;
    if (!mouseHandler_)
        return false;
    Mouse mouse{Mouse::Kind::Move, inView - contentsRect().topLeft(), event.button(), event.buttons()};
    if (event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick)
        mouse.kind = Mouse::Kind::Press;
    else if (event.type() == QEvent::MouseButtonRelease)
        mouse.kind = Mouse::Kind::Release;
    return mouseHandler_(mouse);
}

void CChildView::leaveEvent(QEvent* event)
{
    TellPointer(std::nullopt);
    QFrame::leaveEvent(event);
}

// Takes the events of the native window before that widget does. A move is told to the pointer
// observer whether or not a handler takes it; returning true keeps a taken event from the widget.
bool CChildView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == surfaceWidget_ && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        TellPointer(surfaceWidget_->mapTo(this, move->position().toPoint()) - contentsRect().topLeft());
    }
    if (watched == surfaceWidget_ &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::MouseButtonRelease)) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (OfferMouse(*mouse, surfaceWidget_->mapTo(this, mouse->position().toPoint())))
            return true;
    }
    return QFrame::eventFilter(watched, event);
}
