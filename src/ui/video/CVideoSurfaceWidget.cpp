#include "CVideoSurfaceWidget.h"

#include "XcbRoundTrip.h"

#include <QEvent>
#include <QGuiApplication>

#include <xcb/xcb.h>

namespace {

// The sink's own connection looks at the window Qt just made on its connection: a round trip on
// Qt's connection makes sure the display has made it by then.
void WaitForQtsRequests()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        XcbRoundTrip::Complete(x11->connection());
}

}  // namespace

CVideoSurfaceWidget::CVideoSurfaceWidget(QWidget* parent, std::function<void()> onExpose,
                                         std::function<void()> onWindowChanged)
    : QWidget(parent), exposed_(std::move(onExpose)), windowChanged_(std::move(onWindowChanged))
{
    // A window of its own, without making the view and the main window native as well.
    setAttribute(Qt::WA_DontCreateNativeAncestors);
    setAttribute(Qt::WA_NativeWindow);
    // Qt must not paint or erase it: the sink owns its pixels.
    setAttribute(Qt::WA_PaintOnScreen);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

WId CVideoSurfaceWidget::NativeWindow()
{
    handedOver_ = winId();
    WaitForQtsRequests();
    return handedOver_;
}

bool CVideoSurfaceWidget::event(QEvent* event)
{
    if (event->type() == QEvent::WinIdChange && handedOver_ != 0 && internalWinId() != handedOver_) {
        handedOver_ = internalWinId();
        if (handedOver_ != 0)
            WaitForQtsRequests();
        windowChanged_();
    }
    return QWidget::event(event);
}

void CVideoSurfaceWidget::paintEvent(QPaintEvent*)
{
    exposed_();
}

QSize CVideoSurfaceWidget::PixelSize() const
{
    return size() * devicePixelRatio();
}
