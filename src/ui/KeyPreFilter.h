#pragma once

#include "KeyMessage.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QKeyEvent;

// Offers every key-down and key-up addressed to the main window or one of its children to the
// camera-button mapping before anything else sees it. Keys of modal dialogs (other windows)
// pass untouched.
//
// Qt looks for shortcuts before it delivers a key press, by sending a shortcut-override event to
// the focus widget; the key-down is offered there, once, so that a handled key never triggers a
// shortcut. The key press that follows is then consumed or passed on without a second offer.
class KeyPreFilter : public QObject {
    Q_OBJECT
public:
    KeyPreFilter(QWidget* mainWindow, ICameraKeyHandler* handler);

    // Translates a toolkit key to the virtual-key code of the key tables; 0 when it has none.
    static int VirtualKeyOf(int qtKey);
    static std::optional<KeyMessage> ToKeyMessage(const QKeyEvent& event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsForMainWindow(QObject* watched) const;
    bool Offer(const QKeyEvent& event);

    QPointer<QWidget> mainWindow_;
    ICameraKeyHandler* handler_;
    // The key-down already offered through its shortcut-override event, and the answer.
    struct Offered {
        int key;
        quint32 scanCode;
        bool autoRepeat;
        bool handled;
    };
    std::optional<Offered> offered_;
};
