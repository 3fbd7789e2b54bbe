#include "FrameServices.h"

#include "StringTable.h"

#include <QMainWindow>
#include <QMessageBox>
#include <QMetaObject>
#include <QStatusBar>

FrameServices::FrameServices(QWidget* window) : window_(window) {}

void FrameServices::PostToUiThread(std::function<void()> work)
{
    QPointer<QWidget> window = window_;
    if (!window)
        return;
    QMetaObject::invokeMethod(
        window,
        [window, work = std::move(work)] {
            if (window)
                work();
        },
        Qt::QueuedConnection);
}

void FrameServices::ShowMessage(const std::string& text)
{
    // Plain text: a message may quote what a camera said, never to be taken as markup.
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(StringTable::kApplicationTitle),
                    QString::fromStdString(text), QMessageBox::Ok, window_);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

void FrameServices::SetStatusText(const std::string& text)
{
    if (auto* frame = qobject_cast<QMainWindow*>(window_.data()))
        frame->statusBar()->showMessage(QString::fromStdString(text));
}

void FrameServices::FocusMainWindow()
{
    if (window_)
        window_->setFocus(Qt::OtherFocusReason);
}
