#include "CChildView.h"

#include "CVMR_Capture.h"

#include <QPainter>

CChildView::CChildView(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setCursor(Qt::ArrowCursor);
    setBackgroundRole(QPalette::Window);
    // The whole area is painted here (video or background): Qt need not erase it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize CChildView::ClientSize() const
{
    return contentsRect().size();
}

void CChildView::RequestRepaint()
{
    if (repaintPending.exchange(true))
        return;  // one repaint already on its way shows the newest frame
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintPending.store(false);
            update();
        },
        Qt::QueuedConnection);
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
