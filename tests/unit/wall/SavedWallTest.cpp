// The saved wall read back from a settings file of its own, what a damaged group reads as, and
// which camera a wall entry (saved identity, --wall ADDRESS|DEVICE) names.

#include "SavedWall.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// dir must stay declared before path, whose initialiser uses it. The directory and the file go
// when the object does, so each test or case starts without settings.
struct SettingsFile {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.ini"));
    QSettings Open() const { return QSettings(path, QSettings::IniFormat); }
};

TEST(SavedWall, ReadsBackWhatWasWritten)
{
    SettingsFile file;
    // The focused index 2 is the last of the three tiles. An index outside the list would not read
    // back unchanged.
    const SavedWall wall{{"SN-0001", "10.77.0.12", "usb#vid_1e4a&pid_0101#ab12#/dev/video2"},
                         WallLayout::ThreeByThree, false, 2, true};
    {
        // The inner scope destroys this QSettings, which writes pending changes out before the
        // file is opened again.
        QSettings store = file.Open();
        store.beginGroup(QStringLiteral("settings"));
        store.setValue(QStringLiteral("usearea"), 1);
        store.endGroup();
        WriteSavedWall(store, wall);
    }
    QSettings store = file.Open();
    EXPECT_EQ(ReadSavedWall(store), wall);
    EXPECT_EQ(store.value(QStringLiteral("settings/usearea")).toInt(), 1);  // other groups stay

    // A wall emptied leaves nothing to restore.
    WriteSavedWall(store, SavedWall{});
    // An empty wall reads back as no value, not as a wall with zero tiles.
    EXPECT_EQ(ReadSavedWall(store), std::nullopt);
    EXPECT_EQ(store.value(QStringLiteral("settings/usearea")).toInt(), 1);
}

TEST(SavedWall, DamagedGroupsRead)
{
    struct Case {
        const char* name;
        const char* ini;
        std::optional<SavedWall> expected;
    };
    // Without tiles there is no wall, whatever else the group holds. Other bad values fall back
    // one by one: "a, , a, b" keeps a and b, 5x5 becomes Automatic, and focus 7 of two tiles
    // becomes 0.
    const Case cases[] = {
        {"no group", "[settings]\nusearea=0\n", std::nullopt},
        {"no tiles", "[wall]\nlayout=2x2\n", std::nullopt},
        {"one tile, defaults", "[wall]\ntiles=10.77.0.5\n", SavedWall{{"10.77.0.5"}, WallLayout::Automatic, true, 0, false}},
        {"empty and repeated tiles dropped, unknown layout, focus out of range",
         "[wall]\ntiles=a, , a, b\nlayout=5x5\nfocused=7\n", SavedWall{{"a", "b"}, WallLayout::Automatic, true, 0, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFile file;
        {
            // The file must be closed, and so flushed, before QSettings reads it, hence the scope.
            QFile raw(file.path);
            ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
            raw.write(c.ini);
        }
        QSettings store = file.Open();
        EXPECT_EQ(ReadSavedWall(store), c.expected);
    }
}

TEST(SavedWall, EntriesNameCameras)
{
    const std::string path = "usb#vid_1e4a&pid_0101#ab12#/dev/video2";
    struct Case {
        const char* name;
        std::string entry, identity, address, devicePath;
        bool names;
    };
    // An entry may match the identity, the address or the device path, or the node at the path's
    // end with or without /dev/. The empty entry equals the empty identity but must still name no
    // camera.
    const Case cases[] = {
        {"serial", "SN-7", "SN-7", "10.77.0.5", "", true},
        {"address of a camera known by serial", "10.77.0.5", "SN-7", "10.77.0.5", "", true},
        {"another address", "10.77.0.6", "SN-7", "10.77.0.5", "", false},
        {"device path", path, path, "", path, true},
        {"device node", "/dev/video2", path, "", path, true},
        {"device node short", "video2", path, "", path, true},
        {"another node", "/dev/video3", path, "", path, false},
        {"empty entry", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NamesCamera(c.entry, c.identity, c.address, c.devicePath), c.names);
    }
}

}  // namespace
