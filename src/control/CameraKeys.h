#pragma once

#include "CameraKeyTables.h"
#include "KeyFailureNotice.h"
#include "KeyMessage.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

class CDevice;
class ICameraWriter;

// The PC keyboard as the buttons of the current camera, and "Save image in camera".
//
// Keys that start an action in the camera (F9 automatic focus, S store image, F freeze) act
// once per press: their auto-repeats are dropped, so that a held key does not run the action
// again and again. When the camera refuses a key's write or does not answer it, the failure
// listener hears it once per run of failures (KeyFailureNotice).
//
// The writes go through the writer's Issue: with the window's writer they run on the camera
// session's worker in the order the keys were pressed, and the key press returns at once. While
// a write of a navigation key (or of the focus motor) is in flight, that key's auto-repeats are
// dropped, and the throttle's interval counts again from the write's end: a held key on a slow
// camera costs no queue of writes, and the next key the operator presses goes out as soon as
// the write under way ends (as when the window waited for each write). Presses, releases and
// the focus stop are never dropped. A failure is told when its result comes back, naming the
// camera the write went to.
//
// Threading: user-interface thread only (the writer's results come back there too).
class CameraKeys : public ICameraKeyHandler {
public:
    // An auto-repeated navigation key is dropped until this many milliseconds have passed
    // since the last one handled.
    static constexpr std::uint32_t kRepeatInterval = 333;

    using TickSource = std::function<std::uint32_t()>;

    // tick: a millisecond counter that may wrap (the system's monotonic clock by default).
    explicit CameraKeys(ICameraWriter& writer, TickSource tick = {});

    // True when the key was consumed (the focus keys); other keys, also those that pressed a
    // camera button, go on to the window.
    bool HandleCameraKey(const KeyMessage& message) override;
    void SaveImageInCamera();

    // Where a refused or unanswered key press is told (the window's status bar).
    void SetFailureListener(std::function<void(const std::string&)> listener) { failureListener_ = std::move(listener); }
    // A device was selected: its first failure is told, even after failures of the one before.
    // Writes still in flight for the camera before no longer hold back the keys' repeats.
    void OnDeviceSelected()
    {
        failureNotice_.Reset();
        keyWritesInFlight_.clear();
        focusWritesInFlight_ = 0;
    }

    std::uint32_t lastButtonTime = 0;
    bool keyFreezeState = false;

private:
    bool OnKeyDown(const KeyMessage& message, const ButtonProfile& profile);
    bool OnKeyUp(const KeyMessage& message, const ButtonProfile& profile);
    bool OnFocusKeyDown(const KeyMessage& message, const ButtonProfile& profile);
    // ended: runs on the user-interface thread when the write's result is back.
    void Send(const ButtonPress& press, std::function<void()> ended = {});
    // The write of a press, with the freeze state it toggles taken when the key was pressed.
    static int Write(ICameraWriter& writer, const ButtonPress& press, bool freezeState);
    void Issue(const std::function<int(ICameraWriter&)>& job, std::function<void()> ended = {});
    void Report(const CDevice& device, int result);
    static ButtonProfile ProfileOf(CDevice& device);

    ICameraWriter& writer_;
    TickSource tick_;
    // Set when F11 or F12 goes down, read and cleared by the next key-up that may stop the motor.
    bool focusKeyPressedSinceCheck_ = false;
    // The key time of the last focus write and how long that write took: repeats the key made
    // while the write waited for the camera are stale once it returns.
    std::uint32_t focusWriteKeyTime_ = 0;
    std::uint32_t focusWriteDuration_ = 0;
    // Writes of a held key still in flight: the navigation key's (by virtual key) and the focus
    // motor's start; their auto-repeats are dropped meanwhile.
    std::map<int, int> keyWritesInFlight_;
    int focusWritesInFlight_ = 0;
    KeyFailureNotice failureNotice_;
    std::function<void(const std::string&)> failureListener_;
};

// F9, S and F: keys whose auto-repeats are dropped.
bool ActsOncePerPress(int virtualKey);
