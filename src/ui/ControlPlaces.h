#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Says where the window's controls are, for scripts that drive the real window with X events:
// under the diagnostic category "vexo.ui.places", one line "place NAME X Y WIDTH HEIGHT" in the
// window's own coordinates (its client area's top-left corner is 0 0), followed by "disabled"
// while it takes no input, whenever a control's place or state changes, and "place NAME hidden"
// when it goes out of sight. NAME is the control's object
// name (combo1000, toolButton32777, ...) or "menu" and the menu title (menuDevices). So a script
// finds the format boxes, tool buttons and menus by name, whatever the layout, the font and the
// buttons shown. Nothing is watched while the category is off.
//
// Threading: user-interface thread only.
class ControlPlaces : public QObject {
    Q_OBJECT
public:
    explicit ControlPlaces(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Place {
        QRect rect;  // null while hidden
        bool enabled = false;
        bool operator==(const Place&) const = default;
    };
    // The places of the named controls now.
    QHash<QString, Place> Places() const;
    void Report();

    QPointer<QWidget> window_;
    QHash<QString, Place> reported_;
    bool reportPending_ = false;
};
