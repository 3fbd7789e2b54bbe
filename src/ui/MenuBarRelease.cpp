#include "MenuBarRelease.h"

#include <QEvent>
#include <QMenuBar>
#include <QTimer>

MenuBarRelease::MenuBarRelease(QMenuBar* bar, std::function<QWidget*()> view, std::function<bool()> cameraCurrent)
    : QObject(bar), bar_(bar), view_(std::move(view)), cameraCurrent_(std::move(cameraCurrent))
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
    QWidget* shown = view_ ? view_() : nullptr;
    if (!bar_ || shown == nullptr || !cameraCurrent_ || !cameraCurrent_())
        return;
    // Losing the focus ends the bar's navigation and its highlight.
    if (bar_->hasFocus())
        shown->setFocus(Qt::OtherFocusReason);
}
