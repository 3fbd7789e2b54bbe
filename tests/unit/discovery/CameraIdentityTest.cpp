/*
 * Pins down which field identifies a camera and how cameras added by address are kept in an ini
 * file. The identity is the first non-empty one of serial, address and device path, and the
 * remembered cameras are deduplicated by identity. The store tests write through QSettings on a
 * temporary folder, so no user settings are touched.
 */
#include "CameraIdentity.h"
#include "RememberedCameras.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(CameraIdentity, SerialThenAddressThenDevicePath)
{
    struct Case {
        const char* serial;
        const char* address;
        const char* devicePath;
        const char* identity;
    };
    const Case cases[] = {
        {"0815", "10.77.0.2", "/dev/video0", "0815"},  // a camera adapter: its serial
        {"", "10.77.0.2", "", "10.77.0.2"},             // added by address, scan hit, DNS-SD
        {"", "10.77.0.2", "/dev/video0", "10.77.0.2"},  // a local camera whose host name resolved
        {"", "", "/dev/video0", "/dev/video0"},         // a local camera
        {"", "", "", ""},                               // a DNS-SD announcement not resolved yet
    };
    // A device with all three fields empty yields an empty identity, not an error, so a caller has
    // to expect an empty string.
    for (const Case& c : cases) {
        CDevice device;
        device.serialNumber = c.serial;
        device.address = c.address;
        device.devicePath = c.devicePath;
        EXPECT_EQ(CameraIdentity(device), c.identity) << c.serial << "|" << c.address << "|" << c.devicePath;
    }
}

TEST(RememberedCameras, KeptOncePerIdentityInTheOrderAdded)
{
    QTemporaryDir folder;
    QSettings store(folder.filePath("player.ini"), QSettings::IniFormat);
    EXPECT_TRUE(ReadRememberedCameras(store).empty());
    EXPECT_TRUE(RememberCamera(store, {"10.77.0.9", "10.77.0.9"}));
    EXPECT_TRUE(RememberCamera(store, {"10.77.0.2", "10.77.0.2"}));
    // False means the identity was already kept. The second add neither duplicates the entry nor
    // moves it behind 10.77.0.2.
    EXPECT_FALSE(RememberCamera(store, {"10.77.0.9", "10.77.0.9"}));

    QSettings reopened(folder.filePath("player.ini"), QSettings::IniFormat);
    EXPECT_EQ(ReadRememberedCameras(reopened),
              (std::vector<RememberedCamera>{{"10.77.0.9", "10.77.0.9"}, {"10.77.0.2", "10.77.0.2"}}));
    EXPECT_EQ(reopened.childGroups(), QStringList{"cameras"}) << "a group of their own";
}

TEST(RememberedCameras, EntriesEditedIntoNonsenseAreLeftOut)
{
    QTemporaryDir folder;
    QSettings store(folder.filePath("player.ini"), QSettings::IniFormat);
    RememberCamera(store, {"x", "10.77.0.300"});
    RememberCamera(store, {"y", "camera.local"});
    RememberCamera(store, {"0.0.0.0", "0.0.0.0"});
    EXPECT_EQ(ReadRememberedCameras(store), (std::vector<RememberedCamera>{{"0.0.0.0", "0.0.0.0"}}));
}

}  // namespace
