#pragma once

#include <cstdint>

// A key-down or key-up of the main window, as the camera-button mapping sees it. Keys are named by
// their virtual-key codes (letters and digits by their upper-case character, VK_F1 = 0x70 ...),
// so the key tables read the same whatever the toolkit.
struct KeyMessage {
    bool keyDown = true;
    int virtualKey = 0;
    bool autoRepeat = false;  // key-down only: the key was already down
    // When the key went down or up, in milliseconds of the window system's clock (which may
    // wrap); 0 when unknown.
    std::uint32_t time = 0;
};

namespace VirtualKey {
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Escape = 0x1B;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int F1 = 0x70;  // F2 .. F24 follow
}  // namespace VirtualKey

// Offered every key-down and key-up of the main window before the window's own processing.
class ICameraKeyHandler {
public:
    virtual ~ICameraKeyHandler() = default;
    // True when the key was consumed: it then reaches neither shortcuts nor widgets.
    virtual bool HandleCameraKey(const KeyMessage& message) = 0;
};
