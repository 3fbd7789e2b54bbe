#pragma once

#include <QString>
#include <QStringList>

#include <optional>

struct xcb_connection_t;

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

// A connection to the X display, made to learn whether the display answers, and kept until Qt
// has made its own: an X server that resets when its last client leaves (a bare Xvfb or xinit
// session) would otherwise be resetting, and refusing, just when Qt connects.
class XDisplayProbe {
public:
    explicit XDisplayProbe(const QString& display);
    ~XDisplayProbe();
    XDisplayProbe(const XDisplayProbe&) = delete;
    XDisplayProbe& operator=(const XDisplayProbe&) = delete;

    bool Answers() const { return answers_; }

private:
    xcb_connection_t* connection_ = nullptr;
    bool answers_ = false;
};

// Whether an X connection to the display can be made now (and is closed again).
bool XDisplayAnswers(const QString& display);

// The one line said when the display cannot be opened.
QString CannotOpenDisplayMessage(const QString& display);
