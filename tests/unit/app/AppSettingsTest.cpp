/*
 * Checks how the two folder paths and the area switch are read from and written to an INI store.
 * The tests lay down raw INI text in a temporary file, open a QSettings on it and pass that store
 * to ReadAppSettings or WriteAppSettings. Where a test writes, its store goes out of scope before
 * a second one opens the same file, because QSettings saves pending changes when it is destroyed.
 */
#include "AppSettings.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// A settings store in a file of its own, filled with the given raw INI lines.
struct SettingsFile {
    // Declared before path, whose initialiser uses it. The directory and the file in it are
    // deleted with this object, so it has to outlive the stores opened on it.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));

    // The local QFile closes when the constructor ends, which puts the text on disk before Open
    // can read it.
    explicit SettingsFile(const char* iniText)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(iniText);
    }
    QSettings Open() const { return QSettings(path, QSettings::IniFormat); }
};

const FolderDefaults kDesktop{QStringLiteral("/home/op/Pictures"), QStringLiteral("/home/op/Videos"),
                              QStringLiteral("/home/op")};

TEST(AppSettings, ReadsDefaultsAndStoredValues)
{
    struct Case {
        const char* name;
        const char* ini;
        FolderDefaults folders;
        QString snapshotPath;
        QString videoPath;
        bool useArea;
    };
    // An unquoted comma makes QSettings read an INI value as a list, so "a, b" is not taken as a
    // path. With neither media folder known, the snapshot path becomes the home folder and the
    // video path follows it.
    const Case cases[] = {
        {"empty store", "", kDesktop, "/home/op/Pictures", "/home/op/Videos", false},
        {"stored values", "[settings]\nsnapshotpath=/data/snaps\nvideopath=/data/vids\nusearea=1\n", kDesktop,
         "/data/snaps", "/data/vids", true},
        {"any non-zero number is on", "[settings]\nusearea=5\n", kDesktop, "/home/op/Pictures", "/home/op/Videos",
         true},
        {"negative is on too", "[settings]\nusearea=-1\n", kDesktop, "/home/op/Pictures", "/home/op/Videos", true},
        {"usearea that is not a number reads as 0", "[settings]\nusearea=abc\n", kDesktop, "/home/op/Pictures",
         "/home/op/Videos", false},
        {"unknown video folder falls back to the snapshot path read",
         "[settings]\nsnapshotpath=/data/snaps\n", {QStringLiteral("/home/op/Pictures"), std::nullopt, "/home/op"},
         "/data/snaps", "/data/snaps", false},
        {"unknown picture folder falls back to home", "", {std::nullopt, std::nullopt, "/home/op"}, "/home/op",
         "/home/op", false},
        {"a path stored as a list reads as the default", "[settings]\nsnapshotpath=a, b\n", kDesktop,
         "/home/op/Pictures", "/home/op/Videos", false},
        {"values outside the group are not ours", "[other]\nusearea=1\n", kDesktop, "/home/op/Pictures",
         "/home/op/Videos", false},
    };
    for (const Case& c : cases) {
        SettingsFile file(c.ini);
        QSettings store = file.Open();
        const AppSettings read = ReadAppSettings(store, c.folders);
        EXPECT_EQ(read.snapshotPath, c.snapshotPath) << c.name;
        EXPECT_EQ(read.videoPath, c.videoPath) << c.name;
        EXPECT_EQ(read.useArea, c.useArea) << c.name;
    }
}

TEST(AppSettings, WritesTheThreeValuesWithUseAreaAsZeroOrOne)
{
    // The 5 reads as true and must come back as "1", not as the number first stored.
    SettingsFile file("[settings]\nusearea=5\n");
    {
        QSettings store = file.Open();
        AppSettings settings = ReadAppSettings(store, kDesktop);
        WriteAppSettings(store, settings);
    }
    QSettings reread = file.Open();
    EXPECT_EQ(reread.value("settings/usearea").toString(), "1");
    EXPECT_EQ(reread.value("settings/snapshotpath").toString(), "/home/op/Pictures");
    EXPECT_EQ(reread.value("settings/videopath").toString(), "/home/op/Videos");
    // Nothing may be written outside the settings group.
    EXPECT_EQ(reread.childGroups(), QStringList{"settings"});
}

TEST(AppSettings, PathsWithCommasAndNonAsciiSurviveARoundTrip)
{
    SettingsFile file("");
    // The comma must be stored so that it does not read back as a list, which would yield the
    // default path.
    const AppSettings written{QStringLiteral("/home/op/Bilder, Wärme"), QStringLiteral("/media/usb/Vidéos"), false};
    {
        QSettings store = file.Open();
        WriteAppSettings(store, written);
    }
    QSettings store = file.Open();
    const AppSettings read = ReadAppSettings(store, kDesktop);
    EXPECT_EQ(read.snapshotPath, written.snapshotPath);
    EXPECT_EQ(read.videoPath, written.videoPath);
}

}  // namespace
