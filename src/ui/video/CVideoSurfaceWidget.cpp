#include "CVideoSurfaceWidget.h"

#include "XcbRoundTrip.h"
#include "XcbVideoSurface.h"

#include <QEvent>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace {

// Our own connection looks at the window Qt just made on its connection: a round trip on Qt's
// connection makes sure the display has made it by then.
void WaitForQtsRequests()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XcbRoundTrip::Complete(x11->connection());
}

}  // namespace

CVideoSurfaceWidget::CVideoSurfaceWidget(std::shared_ptr<XcbVideoSurface> videoSurface, QWidget* parent)
    : QWidget(parent), surface(std::move(videoSurface))
{
    // A window of its own, without making the view and the main window native as well.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    // Qt must not paint or erase it: the surface owns its pixels.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

CVideoSurfaceWidget::~CVideoSurfaceWidget()
{
    // Before the native window goes with the base class.
    surface->Detach();
}

bool CVideoSurfaceWidget::Attach()
{
    attachedWindow = winId();
    WaitForQtsRequests();
    return surface->SetWindow(static_cast<std::uint32_t>(attachedWindow), PixelSize());
}

bool CVideoSurfaceWidget::event(QEvent* event)
{
    // Qt made a new native window (the widget moved to another top-level window).
    if (event->type() == QEvent::WinIdChange && attachedWindow != 0 && internalWinId() != attachedWindow) {
        attachedWindow = internalWinId();
        if (attachedWindow == 0)
            surface->Detach();
        else {
            WaitForQtsRequests();
            surface->SetWindow(static_cast<std::uint32_t>(attachedWindow), PixelSize());
        }
    }
    return QWidget::event(event);
}

void CVideoSurfaceWidget::paintEvent(QPaintEvent*)
{
    surface->Expose();
}

void CVideoSurfaceWidget::resizeEvent(QResizeEvent*)
{
    surface->SetSize(PixelSize());
}

QSize CVideoSurfaceWidget::PixelSize() const
{
    return size() * devicePixelRatio();
}
