#pragma once

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

// Dismisses the message boxes a window shows (a failed video build, for example) and keeps
// their texts, so no test waits on a modal box. A text is kept the moment its box is shown,
// whether the box runs an event loop of its own or not; the box is closed right after.
class MessageBoxCloser : public QObject {
public:
    MessageBoxCloser() { qApp->installEventFilter(this); }
    ~MessageBoxCloser() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched); box && !box->property("seenByCloser").toBool()) {
                box->setProperty("seenByCloser", true);
                texts << box->text();
                QMetaObject::invokeMethod(
                    this, [shown = QPointer<QMessageBox>(box)] {
                        if (shown)
                            shown->accept();
                    },
                    Qt::QueuedConnection);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};
