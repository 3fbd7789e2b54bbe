#pragma once

#include <optional>

// The states of the keyboard's lock keys.
struct LockKeyStates {
    bool capsLock = false;
    bool numLock = false;
    bool scrollLock = false;
    bool operator==(const LockKeyStates&) const = default;
};

// The lock states of the X display the program shows on, read from the keyboard's indicator
// lights (Caps Lock, Num Lock, Scroll Lock are lights 1, 2 and 3). None without an X display
// (offscreen, Wayland without X).
//
// Threading: user-interface thread (it asks Qt's X connection); one round trip to the server.
std::optional<LockKeyStates> ReadXLockKeyStates();
