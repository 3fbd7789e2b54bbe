#pragma once

#include <QTest>
#include <QWindow>

// A key held down as X delivers it: a press, then release and press pairs both marked as
// auto-repeat, then the real release.
inline void HoldKey(QWindow* window, Qt::Key key, int repeats)
{
    QTest::simulateEvent(window, true, key, Qt::NoModifier, QString(), false);
    for (int i = 0; i < repeats; ++i) {
        QTest::simulateEvent(window, false, key, Qt::NoModifier, QString(), true);
        QTest::simulateEvent(window, true, key, Qt::NoModifier, QString(), true);
    }
    QTest::simulateEvent(window, false, key, Qt::NoModifier, QString(), false);
}
