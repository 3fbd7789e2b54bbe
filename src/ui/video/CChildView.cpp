#include "CChildView.h"

#include "CVideoRenderer.h"
#include "CVideoSurfaceWidget.h"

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

void CChildView::ReleaseSink()
{
    if (!sink)
        return;
    renderer->SetRepaintHandler({});
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink.get()), 0);
    presentedBefore += renderer->PicturesPresented();
    renderer = nullptr;
    sink.reset();
}

void CChildView::SetVideoSink(GstElement* offered)
{
    ReleaseSink();
    CVideoRenderer* offeredRenderer = CVideoRenderer::Of(offered);
    if (offeredRenderer) {
        sink = AddRef(offered);
        renderer = offeredRenderer;
        renderer->SetRepaintHandler([this] { RequestRepaint(); });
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

CVideoSurfaceWidget* CChildView::SurfaceWidget()
{
    if (surfaceTried)
        return surfaceWidget;
    surfaceTried = true;
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        qEnvironmentVariable("VEXO_VIDEO_SURFACE") == QLatin1String("qt"))
        return nullptr;
    surfaceWidget = new CVideoSurfaceWidget(
        this,
        [this] {
            if (sink)
                gst_video_overlay_expose(GST_VIDEO_OVERLAY(sink.get()));
        },
        [this] { HandOverWindow(); });
    surfaceWidget->setGeometry(contentsRect());
    // The pointer over the window is the pointer over the view.
    surfaceWidget->setMouseTracking(true);
    surfaceWidget->installEventFilter(this);
    return surfaceWidget;
}

void CChildView::HandOverWindow()
{
    if (!sink)
        return;
    auto* overlay = GST_VIDEO_OVERLAY(sink.get());
    CVideoSurfaceWidget* widget = SurfaceWidget();
    if (!widget) {
        gst_video_overlay_set_window_handle(overlay, 0);
        return;
    }
    const QSize size = widget->PixelSize();
    gst_video_overlay_set_render_rectangle(overlay, 0, 0, size.width(), size.height());
    gst_video_overlay_set_window_handle(overlay, static_cast<guintptr>(widget->NativeWindow()));
}

// Streaming thread (or the user-interface thread): must not block.
void CChildView::RequestRepaint()
{
    if (repaintPending.exchange(true))
        return;  // one repaint already on its way shows the newest frame
    QMetaObject::invokeMethod(this, [this] { ShowRepaint(); }, Qt::QueuedConnection);
}

void CChildView::ShowRepaint()
{
    repaintPending.store(false);
    // The window covers the view while the sink draws into it; otherwise the view paints.
    if (surfaceWidget)
        surfaceWidget->setVisible(renderer && renderer->ShowsOnWindow());
    update();
}

std::uint64_t CChildView::FramesPainted() const
{
    return framesPainted.load() + presentedBefore + (renderer ? renderer->PicturesPresented() : 0);
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (!surfaceWidget)
        return;
    surfaceWidget->setGeometry(contentsRect());
    if (sink) {
        const QSize size = surfaceWidget->PixelSize();
        gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(sink.get()), 0, 0, size.width(), size.height());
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
    if (renderer && Succeeded(renderer->Paint(painter, QRect(QPoint(0, 0), client.size())))) {
        framesPainted.fetch_add(1);
        return;
    }
    painter.fillRect(QRect(QPoint(0, 0), client.size()), palette().window());
}

void CChildView::SetPointerObserver(std::function<void(std::optional<QPoint>)> observer)
{
    pointerObserver = std::move(observer);
}

void CChildView::TellPointer(std::optional<QPoint> at)
{
    if (pointerObserver)
        pointerObserver(at);
}

void CChildView::mouseMoveEvent(QMouseEvent* event)
{
    TellPointer(event->position().toPoint() - contentsRect().topLeft());
    QFrame::mouseMoveEvent(event);
}

void CChildView::leaveEvent(QEvent* event)
{
    TellPointer(std::nullopt);
    QFrame::leaveEvent(event);
}

bool CChildView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == surfaceWidget && event->type() == QEvent::MouseMove) {
        const auto* move = static_cast<QMouseEvent*>(event);
        TellPointer(surfaceWidget->mapTo(this, move->position().toPoint()) - contentsRect().topLeft());
    }
    return QFrame::eventFilter(watched, event);
}
