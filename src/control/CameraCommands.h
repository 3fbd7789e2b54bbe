#pragma once

class ICameraWriter;

// The tool-bar and menu commands that drive the camera's optics and image directly: automatic
// focus, focus far/near while a button is held, the adjust toggle and the freeze toggle.
//
// The writes go out through the writer's shortcuts, which on the window hand them to the camera
// session's worker and return at once: they reach the camera in the order of the clicks, each
// to the camera current at the click, and none replaces another (a focus stop always follows its
// start). The toggles flip at the click, as before, whatever the camera answers.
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
