#pragma once

#include "IFrameServices.h"

#include <functional>
#include <string>
#include <vector>

// Runs posted work at once and records the message boxes shown: for objects under test that
// live on the test's own thread.
class RecordingFrameServices : public IFrameServices {
public:
    void PostToUiThread(std::function<void()> work) override { work(); }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetStatusText(const std::string&) override {}
    void FocusMainWindow() override {}
    std::vector<std::string> messages;
};
