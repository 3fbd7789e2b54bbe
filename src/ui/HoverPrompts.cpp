#include "HoverPrompts.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QStatusTipEvent>

HoverPrompts::HoverPrompts(QMainWindow* window) : QObject(window), window_(window), bar_(window->statusBar())
{
    window->installEventFilter(this);
    for (QMenu* menu : window->findChildren<QMenu*>())
        Watch(menu);
    for (QAction* action : window->findChildren<QAction*>())
        connect(action, &QAction::triggered, this, &HoverPrompts::ClearPrompt);
}

void HoverPrompts::Watch(QMenu* menu)
{
    connect(menu, &QMenu::aboutToHide, this, &HoverPrompts::ClearPrompt, Qt::UniqueConnection);
}

bool HoverPrompts::eventFilter(QObject* watched, QEvent* event)
{
    // Every prompt reaches the status bar through the window (QMainWindow shows it there).
    if (watched != window_ || event->type() != QEvent::StatusTip || !bar_)
        return false;
    const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    // The pointer leaving a button says so with an empty prompt: it ends that button's prompt,
    // not the message its command showed meanwhile.
    const QString shown = bar_->currentMessage();
    if (tip.isEmpty() && !shown.isEmpty() && shown != lastPrompt_)
        return true;
    lastPrompt_ = tip;
    return false;
}

void HoverPrompts::ClearPrompt()
{
    if (!bar_ || lastPrompt_.isEmpty())
        return;
    if (bar_->currentMessage() == lastPrompt_)
        bar_->clearMessage();
    lastPrompt_.clear();
}
