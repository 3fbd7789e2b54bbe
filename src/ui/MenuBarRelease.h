#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QMenuBar;
class QWidget;

// While a camera is current its keys belong to it alone, also right after a menu was closed
// with Esc: the menu bar would otherwise take the keyboard for its own navigation, so that the
// arrows walk the menus and reopen them and Return picks an entry, besides pressing the camera's
// buttons. The bar takes the keyboard only for that navigation (Esc out of a menu, Alt on its
// own); when it does while a camera is current, the focus goes back to the view, which ends the
// navigation. Without a camera the bar keeps the usual behaviour. Menus still open with the
// mouse and with Alt and their letter.
//
// Threading: user-interface thread only.
class MenuBarRelease : public QObject {
    Q_OBJECT
public:
    // view: the view the focus goes back to (the focused wall tile's when the wall is shown).
    MenuBarRelease(QMenuBar* bar, std::function<QWidget*()> view, std::function<bool()> cameraCurrent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Release();

    QPointer<QMenuBar> bar_;
    std::function<QWidget*()> view_;
    std::function<bool()> cameraCurrent_;
};
