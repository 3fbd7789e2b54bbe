#pragma once

class ICameraWriter;

// The tool-bar and menu commands that drive the camera's optics and image directly: automatic
// focus, focus far/near while a button is held, the adjust toggle and the freeze toggle.
//
// User-interface thread only.
class CameraCommands {
public:
    enum class FocusDirection { Far, Near };

    explicit CameraCommands(ICameraWriter& writer);

    void OnAutoFocus();
    // A focus button went down or came up: one start write when it goes down, one stop write
    // when it comes up. With no device selected nothing is written and the flag keeps its value.
    void OnFocusButton(FocusDirection direction, bool pressed);
    void OnAdjustToggle();
    void OnFreezeToggle();

    bool adjustState = false;
    bool freezeState = false;
    bool focusFarRunning = false;
    bool focusNearRunning = false;

private:
    ICameraWriter& writer_;
};
