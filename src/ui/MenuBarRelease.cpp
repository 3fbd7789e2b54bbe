#include "MenuBarRelease.h"

#include <QEvent>
#include <QMenuBar>
#include <QTimer>

MenuBarRelease::MenuBarRelease(QMenuBar* bar, QWidget* view, std::function<bool()> cameraCurrent)
    : QObject(bar), bar_(bar), view_(view), cameraCurrent_(std::move(cameraCurrent))
{
    bar->installEventFilter(this);
}

bool MenuBarRelease::eventFilter(QObject* watched, QEvent* event)
{
    // The bar is given the focus as it enters its navigation, and receives it once its window is
    // active again (after Esc, when the closed menu gives the activation back). Let the bar
    // finish entering first, then take the focus back.
    if (watched == bar_ && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, this, &MenuBarRelease::Release);
    return false;
}

void MenuBarRelease::Release()
{
    if (!bar_ || !view_ || !cameraCurrent_ || !cameraCurrent_())
        return;
    // Losing the focus ends the bar's navigation and its highlight.
    if (bar_->hasFocus())
        view_->setFocus(Qt::OtherFocusReason);
}
