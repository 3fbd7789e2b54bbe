#pragma once

#include "KeyMessage.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <optional>

class QKeyEvent;

// Offers every key-down and key-up addressed to the main window or one of its children to the
// camera-button mapping before anything else sees it. Keys of modal dialogs (other windows)
// pass untouched.
//
// Qt looks for shortcuts before it delivers a key press, by sending a shortcut-override event to
// the focus widget; the key-down is offered there, once, so that a handled key never triggers a
// shortcut. The key press that follows is then consumed or passed on without a second offer.
//
// A held key reaches the window from X as pairs of release and press with one server time. Qt
// marks them as auto-repeat when it sees the press queued behind the release, which it does not
// always: so a key-up is offered only once no press of the same key and time has followed within
// kReleaseWaitMs, and a press that follows that way is an auto-repeated key-down. The camera
// sees the key-down, auto-repeated key-downs and one key-up at the real release. While a camera is
// current, Tab is a camera button and never moves the keyboard focus out of the view. Keys held
// with Alt open menus and are not offered.
//
// The window's own commands yield to the camera: while a camera is current, a key that any
// camera profile uses (with any modifier but Alt) is never taken as a shortcut, whether or not
// the current camera's profile sends something for it.
//
// Threading: user-interface thread only.
class KeyPreFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int kReleaseWaitMs = 40;

    // cameraCurrent: whether a camera is current, so that focus-moving keys are kept from the
    // window's focus chain.
    KeyPreFilter(QWidget* mainWindow, ICameraKeyHandler* handler, std::function<bool()> cameraCurrent = {});

    // Translates a toolkit key to the virtual-key code of the key tables; 0 when it has none.
    static int VirtualKeyOf(int qtKey);
    static std::optional<KeyMessage> ToKeyMessage(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsForMainWindow(QObject* watched) const;
    bool Offer(const QKeyEvent& event);
    // True when the press repeats the held-back release (same key, same time) and drops it;
    // otherwise the held-back release is offered first.
    bool TakeRepeatRelease(const QKeyEvent& press);
    void HoldRelease(const QKeyEvent& release);
    void FlushRelease();
    bool KeepsFocusInView(const QKeyEvent& event) const;
    // A camera is current and the key is one of the camera tables' keys.
    bool BelongsToCamera(const QKeyEvent& event) const;

    QPointer<QWidget> mainWindow_;
    ICameraKeyHandler* handler_;
    std::function<bool()> cameraCurrent_;
    // The key-down already offered through its shortcut-override event, and the answer.
    struct Offered {
        int key;
        quint32 scanCode;
        bool autoRepeat;
        bool handled;
    };
    std::optional<Offered> offered_;
    struct PendingRelease {
        KeyMessage message;
        int key;
        quint64 timestamp;
    };
    std::optional<PendingRelease> pendingRelease_;
    QTimer releaseTimer_;
};
