#pragma once

#include "IFrameServices.h"

#include <QPointer>
#include <QWidget>

// The main window's services for the controllers. PostToUiThread is safe from any thread and
// after the window is gone (the work is then dropped); the rest is user-interface thread only.
class FrameServices : public IFrameServices {
public:
    explicit FrameServices(QWidget* window);

    void PostToUiThread(std::function<void()> work) override;
    void ShowMessage(const std::string& text) override;
    void SetStatusText(const std::string& text) override;
    void FocusMainWindow() override;

private:
    QPointer<QWidget> window_;
};
