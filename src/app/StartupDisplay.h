#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What decides which display Qt's platform plugin opens: the environment as the program found it.
struct DisplayEnvironment {
    QString platform;        // QT_QPA_PLATFORM
    QString display;         // DISPLAY
    QString waylandDisplay;  // WAYLAND_DISPLAY
    QString sessionType;     // XDG_SESSION_TYPE

    static DisplayEnvironment FromProcess();
};

// The X display the window will be opened on, when Qt's X platform plugin (xcb) is the one that
// will be used and has no other to fall back on; an empty name stands for an unset DISPLAY. None
// when another plugin may be chosen (offscreen, wayland, a list of plugins): the program then
// leaves the choice, and its failure, to Qt. Qt's own "-platform NAME" and "-display NAME"
// arguments count as Qt counts them.
//
// Qt ends the program with an abort when its X plugin finds no display; the program checks the
// display first, so that it can say which one it could not open and exit with a status.
std::optional<QString> XDisplayToOpen(const QStringList& arguments, const DisplayEnvironment& environment);

// Whether an X connection to the display can be made now (and is closed again).
bool XDisplayAnswers(const QString& display);

// The one line said when the display cannot be opened.
QString CannotOpenDisplayMessage(const QString& display);
