#pragma once

#include "IFrameServices.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <functional>
#include <string>
#include <vector>

// Records the message boxes shown. Posted work is queued to the application's thread and runs
// when the test lets events be processed, after what was posted before, as on the program's
// user-interface thread; without an application object it runs at once.
class RecordingFrameServices : public IFrameServices {
public:
    void PostToUiThread(std::function<void()> work) override
    {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app) {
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
