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
    // Modal, but shown without waiting for the operator: a box runs no event loop of its own, so
    // the result that asked for it ends before other results are handled (each asks for its own
    // box). Plain text: a message may quote what a camera said, never to be taken as markup.
    auto* box = new QMessageBox(QMessageBox::Warning, QString::fromUtf8(StringTable::kApplicationTitle),
                                QString::fromStdString(text), QMessageBox::Ok, window_);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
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
