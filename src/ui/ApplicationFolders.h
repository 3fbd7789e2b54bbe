#pragma once

#include <QString>

// The application's settings that the Settings dialog edits: they belong to the application
// object, which saves them at exit.
struct ApplicationFolders {
    QString snapshotPath;
    QString videoPath;
    bool useArea = false;
};
