#include "StartupDisplay.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

QString Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? QString() : QString::fromLocal8Bit(value);
}

// The value after Qt's option NAME ("-NAME VALUE", also written "--NAME VALUE"); the last one
// wins, as in Qt's own reading.
std::optional<QString> QtOptionValue(const QStringList& arguments, const QString& name)
{
    std::optional<QString> value;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        QString argument = arguments[i];
        if (argument.startsWith(QLatin1String("--")))
            argument.remove(0, 1);
        if (argument == QLatin1Char('-') + name)
            value = arguments[++i];
    }
    return value;
}

bool IsXcbAlone(const QString& platform)
{
    // "xcb" or "xcb:options"; a list ("wayland;xcb") lets Qt fall back from one to the next.
    return !platform.contains(QLatin1Char(';')) && platform.section(QLatin1Char(':'), 0, 0) == QLatin1String("xcb");
}

}  // namespace

DisplayEnvironment DisplayEnvironment::FromProcess()
{
    return {Variable("QT_QPA_PLATFORM"), Variable("DISPLAY"), Variable("WAYLAND_DISPLAY"), Variable("XDG_SESSION_TYPE")};
}

std::optional<QString> XDisplayToOpen(const QStringList& arguments, const DisplayEnvironment& environment)
{
    const QString platform = QtOptionValue(arguments, QStringLiteral("platform")).value_or(environment.platform);
    if (platform.isEmpty()) {
        // Qt picks its Wayland plugin in a Wayland session when it has one.
        if (!environment.waylandDisplay.isEmpty() || environment.sessionType == QLatin1String("wayland"))
            return std::nullopt;
    } else if (!IsXcbAlone(platform)) {
        return std::nullopt;
    }
    return QtOptionValue(arguments, QStringLiteral("display")).value_or(environment.display);
}

XDisplayProbe::XDisplayProbe(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    connection_ = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    answers_ = xcb_connection_has_error(connection_) == 0;
}

XDisplayProbe::~XDisplayProbe()
{
    xcb_disconnect(connection_);  // also frees a connection in the error state
}

bool XDisplayAnswers(const QString& display)
{
    return XDisplayProbe(display).Answers();
}

QString CannotOpenDisplayMessage(const QString& display)
{
    if (display.isEmpty())
        return QStringLiteral("cannot open a display: DISPLAY is not set");
    return QStringLiteral("cannot open the display '%1'").arg(display);
}
