#pragma once

#include "KeyMessage.h"

#include <optional>

// The key-to-button tables of the camera families, as data. Keys are virtual-key codes.
//
// A camera is in one of four button profiles: older generation (no frame header), supervisor
// commands (G), telnet buttons (T), or a plain newer camera. Some presses also depend on
// whether a supervisor family's model is a large one (L).

struct ButtonPress {
    enum class Kind {
        None,         // nothing is sent
        Button,       // text written to ".gui.button"
        Supervisor,   // command line written to ".appl.supv.exec"
        StoreCommit,  // byte 1 written to ".services.store.commit"
        KeyFreeze,    // freeze or live on a newer camera, alternating (the F key)
    };
    Kind kind = Kind::None;
    const char* text = "";

    bool operator==(const ButtonPress&) const = default;
};

// The camera's profile as the tables see it.
struct ButtonProfile {
    bool newer = false;       // useFrameHeader is 1
    bool supervisor = false;  // supervisorButtons (G)
    bool telnet = false;      // telnetButtons (T)
    bool largeModel = false;  // L
};

// The focus keys: automatic focus, and the focus motor far and near while held.
namespace FocusKey {
inline constexpr int Auto = VirtualKey::F1 + 8;   // F9
inline constexpr int Far = VirtualKey::F1 + 10;   // F11
inline constexpr int Near = VirtualKey::F1 + 11;  // F12
}  // namespace FocusKey

// The press a key-down asks for in the given profile; none when the key is in no table (the
// focus keys F9, F11 and F12 are handled apart).
std::optional<ButtonPress> KeyDownPress(int virtualKey, const ButtonProfile& profile);

// The release an older camera expects on key-up ("u,r" ...); none when the key has none or the
// camera is newer.
std::optional<ButtonPress> KeyUpPress(int virtualKey, const ButtonProfile& profile);

// Navigation keys, F3 and F4: older cameras take a press and a release for them, and their
// auto-repeat is throttled.
bool IsNavigationKey(int virtualKey);

// The "Save image in camera" command's press.
ButtonPress SaveImagePress(const ButtonProfile& profile);

// Whether any camera profile gives the key a meaning (a press, a release or a focus action).
// While a camera is current such a key belongs to it alone: the window's own shortcuts use
// none of them.
bool IsCameraTableKey(int virtualKey);
