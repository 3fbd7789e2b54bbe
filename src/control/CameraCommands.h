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
    // when it comes up. With no device selected nothing is written and the flag keeps its value;
    // a motor whose button came up meanwhile is stopped at the next focus event with a device,
    // before that event's own write (as a polling pass over both buttons would have).
    void OnFocusButton(FocusDirection direction, bool pressed);
    void OnAdjustToggle();
    void OnFreezeToggle();

    bool adjustState = false;
    bool freezeState = false;
    bool focusFarRunning = false;
    bool focusNearRunning = false;

private:
    // Writes the stop for a running flag whose button is no longer held.
    void StopReleasedMotors(bool newer);

    ICameraWriter& writer_;
    // Whether each button is held, followed also while no device is selected.
    bool farHeld_ = false;
    bool nearHeld_ = false;
};
