#pragma once

#include <functional>
#include <string>

// What the controllers need of the main window beyond menus and bars.
class IFrameServices {
public:
    virtual ~IFrameServices() = default;
    // Runs work on the user-interface thread, after what was posted before it. Never waits.
    virtual void PostToUiThread(std::function<void()> work) = 0;
    // Modal message box with an OK button (user-interface thread only).
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void SetStatusText(const std::string& text) = 0;
    // Gives the keyboard focus back to the main window (user-interface thread only).
    virtual void FocusMainWindow() = 0;
};
