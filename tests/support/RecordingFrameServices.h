#pragma once

#include "IFrameServices.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <functional>
#include <string>
#include <vector>

// Records the message boxes shown. Work posted from the application's thread runs at once; work
// posted from another thread (a streaming thread) is queued to the application's thread and runs
// when the test lets events be processed, as on the user-interface thread of the program.
class RecordingFrameServices : public IFrameServices {
public:
    void PostToUiThread(std::function<void()> work) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() == app->thread()) {
            work();
            return;
        }
        QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void FocusMainWindow() override {}
    std::vector<std::string> messages;
    std::vector<std::string> statusTexts;
};
