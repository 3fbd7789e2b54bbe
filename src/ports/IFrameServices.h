#pragma once

#include "IUiThreadServices.h"

#include <string>

// What the controllers need of the main window beyond menus and bars: its user-interface thread
// and message boxes (IUiThreadServices), its status text and its focus.
class IFrameServices : public IUiThreadServices {
public:
    virtual void SetStatusText(const std::string& text) = 0;
    // Gives the keyboard focus back to the main window (user-interface thread only).
    virtual void FocusMainWindow() = 0;
};
