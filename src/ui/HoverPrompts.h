#pragma once

#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QString>

class QMainWindow;
class QMenu;
class QStatusBar;

// The prompts a highlighted menu entry or tool-bar button shows in the status bar last only as
// long as the highlight: when a menu closes, or a command is chosen, a prompt still shown gives
// way to the idle text. A message a command itself showed (a snapshot's file name) stays, also
// when the pointer then leaves the button.
//
// Threading: user-interface thread only.
class HoverPrompts : public QObject {
    Q_OBJECT
public:
    // Follows the window's status prompts and every menu and command the window has now; menus
    // and commands added later call Watch.
    explicit HoverPrompts(QMainWindow* window);

    void Watch(QMenu* menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearPrompt();

    QPointer<QMainWindow> window_;
    QPointer<QStatusBar> bar_;  // the window's, which it creates before
    QString lastPrompt_;
};
