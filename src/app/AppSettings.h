#pragma once

#include <QString>

#include <optional>

class QSettings;

// The three values kept per user, group "settings": "snapshotpath", "videopath", "usearea".
struct AppSettings {
    QString snapshotPath;
    QString videoPath;
    bool useArea = false;
};

// The user's picture and video folders; none when the desktop cannot tell.
struct FolderDefaults {
    std::optional<QString> pictures;
    std::optional<QString> videos;
    QString home;  // the snapshot default when the picture folder is unknown

    static FolderDefaults FromDesktop();
};

// Reads in this order: snapshot path (default: picture folder), video path (default: video
// folder, or the snapshot path just read when the video folder is unknown), usearea (default 0,
// any non-zero number is on). A stored value of the wrong type reads as its default.
AppSettings ReadAppSettings(QSettings& store, const FolderDefaults& folders);

// Writes "videopath", "snapshotpath", then "usearea" as 0 or 1.
void WriteAppSettings(QSettings& store, const AppSettings& settings);

// The per-user settings store of the program (INI, "VEXO Systems" / "VEXO IR Camera Player").
void SelectSettingsStore();
