#pragma once

#include <functional>
#include <string>

// What an object working for the user interface needs of the program around it, window or not:
// the thread its results are posted to, and a way to tell the operator. The player's window gives
// its user-interface thread and message boxes (IFrameServices); a program without a window gives
// its own thread and standard error (vexo-ctl).
class IUiThreadServices {
public:
    virtual ~IUiThreadServices() = default;
    // Runs work on the user-interface thread, after what was posted before it. Never waits.
    virtual void PostToUiThread(std::function<void()> work) = 0;
    // Tells the operator text: in the window, a modal message box with an OK button
    // (user-interface thread only).
    virtual void ShowMessage(const std::string& text) = 0;
};
