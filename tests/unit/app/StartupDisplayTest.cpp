/*
 * Checks which X display is picked from the command line and the environment, and the message
 * shown when it cannot be opened. Both functions are called with plain values, so no display or
 * real environment variable is involved.
 */
#include "StartupDisplay.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Which display the program checks before Qt opens it, and which choices it leaves to Qt.
TEST(XDisplayToOpen, FollowsQtsChoiceOfPlugin)
{
    struct Case {
        const char* name;
        QStringList arguments;
        DisplayEnvironment environment;
        // Has three outcomes: a name to check, an empty string when X is to be used but DISPLAY is
        // unset, and nullopt when the choice stays with Qt.
        std::optional<QString> display;
    };
    const QStringList plain{"vexo-player"};
    // The environment values stand in this order: platform name, DISPLAY, Wayland socket, session
    // type. An argument beats the environment: with xcb in the environment, "-platform offscreen"
    // still gives nullopt.
    const Case cases[] = {
        {"no platform named: xcb", plain, {"", ":99", "", ""}, QString(":99")},
        {"xcb named", plain, {"xcb", ":99", "", ""}, QString(":99")},
        {"xcb with options", plain, {"xcb:nograb", "host:1.0", "", ""}, QString("host:1.0")},
        {"DISPLAY unset", plain, {"", "", "", "x11"}, QString()},
        {"offscreen", plain, {"offscreen", ":99", "", ""}, std::nullopt},
        {"a list Qt falls back through", plain, {"xcb;offscreen", ":99", "", ""}, std::nullopt},
        {"Wayland session, no platform named", plain, {"", ":0", "wayland-0", "wayland"}, std::nullopt},
        {"Wayland socket alone", plain, {"", "", "wayland-0", ""}, std::nullopt},
        {"xcb named in a Wayland session", plain, {"xcb", ":0", "wayland-0", "wayland"}, QString(":0")},
        {"-platform offscreen wins", {"vexo-player", "-platform", "offscreen"}, {"xcb", ":99", "", ""}, std::nullopt},
        {"--platform xcb wins", {"vexo-player", "--platform", "xcb"}, {"offscreen", ":99", "", ""}, QString(":99")},
        {"-display names it", {"vexo-player", "-display", ":7", "--camera", "10.0.0.2"}, {"", ":99", "", ""},
         QString(":7")},
        {"-display without its value", {"vexo-player", "-display"}, {"", ":99", "", ""}, QString(":99")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XDisplayToOpen(c.arguments, c.environment), c.display) << c.name;
}

TEST(XDisplayToOpen, MessageNamesTheDisplay)
{
    // An empty name gets its own wording, since quoting it would print a pair of empty quotes.
    EXPECT_EQ(CannotOpenDisplayMessage(":99"), "cannot open the display ':99'");
    EXPECT_EQ(CannotOpenDisplayMessage(""), "cannot open a display: DISPLAY is not set");
}

}  // namespace
