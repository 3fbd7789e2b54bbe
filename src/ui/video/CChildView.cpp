#include "CChildView.h"

#include "CVMR_Capture.h"
#include "CVideoSurfaceWidget.h"
#include "XcbVideoSurface.h"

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

CChildView::~CChildView() = default;

QSize CChildView::ClientSize() const
{
    return contentsRect().size();
}

void CChildView::RequestRepaint()
{
    if (repaintPending.exchange(true))
        return;  // one repaint already on its way shows the newest frame
    QMetaObject::invokeMethod(this, [this] { ShowRepaint(); }, Qt::QueuedConnection);
}

void CChildView::ShowRepaint()
{
    repaintPending.store(false);
    // A surface the display stopped taking pictures from steps aside for the view's painting.
    if (surfaceWidget && !surface->Usable())
        surfaceWidget->hide();
    update();
}

std::shared_ptr<IVideoSurface> CChildView::VideoSurface()
{
    if (!surfaceTried) {
        surfaceTried = true;
        OpenSurface();
    }
    return surface;
}

void CChildView::OpenSurface()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        qEnvironmentVariable("VEXO_VIDEO_SURFACE") == QLatin1String("qt"))
        return;
    // Our own connection goes to the display of $DISPLAY, as Qt's does.
    std::shared_ptr<XcbVideoSurface> opened = XcbVideoSurface::Open();
    if (!opened)
        return;
    auto* widget = new CVideoSurfaceWidget(opened, this);
    widget->setGeometry(contentsRect());
    if (!widget->Attach()) {
        delete widget;
        return;
    }
    // The pointer over the surface is the pointer over the view.
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
    opened->SetCoverHandler([widget](bool cover) { widget->setVisible(cover); });
    surface = std::move(opened);
    surfaceWidget = widget;
}

std::uint64_t CChildView::FramesPainted() const
{
    return framesPainted.load() + (surface ? surface->PicturesPresented() : 0);
}

void CChildView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (surfaceWidget)
        surfaceWidget->setGeometry(contentsRect());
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
    if (videoSession && Succeeded(videoSession->PaintVideo(this, painter))) {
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
