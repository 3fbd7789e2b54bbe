#pragma once

#include <QApplication>

// The one application object of a GoogleTest program that needs widgets, on the offscreen
// platform unless the environment names another.
inline QApplication& OffscreenApplication()
{
    static int argc = 1;
    static char name[] = "vexo-test";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: Qt's own globals go before static objects at exit.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}
