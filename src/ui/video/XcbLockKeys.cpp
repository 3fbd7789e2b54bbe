/*
 * Reads the lock keys from the keyboard's indicator lights over Qt's own X connection.
 */
#include "XcbLockKeys.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

std::optional<LockKeyStates> ReadXLockKeyStates()
{
    auto* x11 = qApp != nullptr ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr)
        return std::nullopt;
    const xcb_get_keyboard_control_cookie_t cookie = xcb_get_keyboard_control(connection);
    // The reply is allocated with malloc by xcb, hence free as its deleter.
    std::unique_ptr<xcb_get_keyboard_control_reply_t, decltype(&std::free)> reply(
        xcb_get_keyboard_control_reply(connection, cookie, nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    LockKeyStates states;
    // One bit per light: a mask of 0x3 means Caps Lock and Num Lock on, Scroll Lock off.
    states.capsLock = (reply->led_mask & 0x1u) != 0;
    states.numLock = (reply->led_mask & 0x2u) != 0;
    states.scrollLock = (reply->led_mask & 0x4u) != 0;
    return states;
}
