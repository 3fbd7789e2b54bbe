/*
 * Polls the lock keys on a timer and mirrors each state in its pane's enabled flag; a timed read
 * that yields nothing ends the polling.
 */
#include "LockIndicators.h"

#include <QLabel>

LockIndicators::LockIndicators(QObject* parent, std::array<QLabel*, 3> panes, Reader reader)
    : QObject(parent), panes_(panes), reader_(std::move(reader))
{
    connect(&timer_, &QTimer::timeout, this, &LockIndicators::Update);
    Update();
    timer_.start(kPollMs);
}

void LockIndicators::Update()
{
    // An empty reader counts as a failed read, so the panes are dimmed.
    const std::optional<LockKeyStates> states = reader_ ? reader_() : std::nullopt;
    if (!states) {
        timer_.stop();  // nothing to read on this display
        for (QLabel* pane : panes_)
            pane->setEnabled(false);
        return;
    }
    panes_[0]->setEnabled(states->capsLock);
    panes_[1]->setEnabled(states->numLock);
    panes_[2]->setEnabled(states->scrollLock);
}
