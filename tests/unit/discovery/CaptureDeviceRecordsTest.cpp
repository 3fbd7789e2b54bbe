/*
 * Covers how local capture devices become records: decoding a serial from the device path,
 * deciding whether a device is listed at all, and handling its arrival and departure at run time.
 * The start-up route, EnumerateCaptureDevices, derives menu text, host name and flags from name
 * and path. The arrival route, AddArrivedCaptureDevice, derives none of these and accepts fewer
 * devices. Both put their records into a DeviceList that works on a fake menu, so ids, entries and
 * records can be compared.
 */
#include "CaptureDeviceRecords.h"

#include "DeviceList.h"
#include "FakeDevicesMenu.h"

#include <gtest/gtest.h>

namespace {

// The digits in front of the marker 12E5C00 are the serial with its lowest byte first. D2040000 is
// read in pairs from the end as 00 00 04 D2, which is 0x4D2, or 1234.
TEST(SerialFromDevicePath, ReadsLowBytesFirstDigitsBeforeTheMarker)
{
    struct Case {
        const char* path;
        const char* serial;
    };
    // Short digits are padded on the left before the bytes are swapped, so D204 becomes 0000D204,
    // then 04D20000, which is 80871424 and not 1234. Values above the signed 32-bit maximum are
    // capped. In the row with the leading '#', reading 4020#D#A as hex stops at the '#', which
    // leaves 0x4020, or 16416.
    const std::vector<Case> cases = {
        {"1394#VEXO&KR910#D204000012E5C00#video0", "1234"},
        {"1394#vexo&kr910#d204000012e5c00#video0", "1234"},          // upper-cased first
        {"1394#VEXO&KR910#A086010012E5C00#video0", "100000"},        // 0x000186A0
        {"1394#VEXO&KR910#D20412E5C00#video0", "80871424"},          // padded to 0000D204
        {"1394#VEXO&KR910#FFFFFFFF12E5C00#video0", "2147483647"},    // saturates
        {"1394#VEXO&KR910#78563412AB12E5C00#v0", "305419896"},       // first 8 digits only
        {"1394#VEXO&KR910#12E5C00#video0", ""},                      // marker at the start
        {"1394#VEXO&KR910#D2040000#video0", ""},                     // no marker
        {"", ""},
        {"usb#vid_7a3e&pid_1004#0815#video0", ""},
        {"#A#D204000012E5C00", "16416"},  // a leading '#' is not cut: "#A#D2040" -> "4020#D#A"
        {"1394#X#ZZ0412E5C00", "4"},  // "0000ZZ04" -> "04ZZ0000": reading stops at 'Z'
        {"D204000012E5C00", "1234"},  // no '#' at all: the whole text
    };
    for (const Case& c : cases)
        EXPECT_EQ(SerialFromDevicePath(c.path), c.serial) << c.path;
}

// The name is tested first, and a hit there gives a full local camera. The exact USB path is tried
// when the name does not match, and it sets localChannelOnly.
TEST(CaptureDeviceListing, FollowsTheNameRuleThenThePathRule)
{
    struct Case {
        const char* name;
        const char* path;
        bool listed;
        bool channelOnly;
        int frameHeader;
        const char* menuText;
        const char* hostName;
    };
    // Case matters in both rules: a name with only "vexo" and a path with upper-case USB ids are
    // rejected. The host name takes the last four characters of the decoded serial, so 100000
    // gives ROVOV0000. Where the path has no decodable serial, the menu text is the bare name and
    // the host name stays empty.
    const std::vector<Case> cases = {
        {"VEXO IR Camera", "usb#vid_1234&pid_0001#1#video0", true, false, 0, "VEXO IR Camera", ""},
        {"Vexo KR910", "1394#vexo&kr910#d204000012e5c00#video1", true, false, 1, "Vexo KR910 (1234)", "ROVOV1234"},
        {"VEXO KR910", "1394#VEXO&KR910#A086010012E5C00#video1", true, false, 1, "VEXO KR910 (100000)", "ROVOV0000"},
        {"KR910 vexo", "usb#vid_1234&pid_0001#1#video0", false, false, 0, "", ""},  // lower case only
        {"USB Camera", "usb#vid_7a3e&pid_1004#0815#video2", true, true, 1, "USB Camera", ""},
        {"USB Camera", "USB#VID_7A3E&PID_1004#0815#VIDEO2", false, false, 0, "", ""},  // upper case
        {"USB Camera", "usb#vid_7a3e&pid_1005#0815#video2", false, false, 0, "", ""},
        {"Vexo Cam", "usb#vid_7a3e&pid_1004#D204000012E5C00#video3", true, false, 0, "Vexo Cam (1234)", "ROVOV1234"},  // name wins
        {"Integrated Webcam", "usb#vid_0c45&pid_6713##video0", false, false, 0, "", ""},
    };
    for (const Case& c : cases) {
        const CaptureDeviceListing listing = MakeCaptureDeviceListing(c.name, c.path);
        // A null record is how the listing says that the device is not shown. The assertion has to
        // come before the dereference below.
        ASSERT_EQ(listing.record != nullptr, c.listed) << c.name << " " << c.path;
        if (!listing.record)
            continue;
        const CDevice& device = *listing.record;
        EXPECT_EQ(device.name, c.name);
        EXPECT_EQ(device.description.get(), "Video capture device");
        EXPECT_EQ(device.devicePath, c.path);
        EXPECT_TRUE(device.isLocal);
        EXPECT_EQ(device.localChannelOnly, c.channelOnly) << c.name;
        EXPECT_EQ(device.useFrameHeader.load(), c.frameHeader) << c.name;
        // The decoded serial goes into the menu text and the host name, but not into this field.
        // With the address empty as well, CameraIdentity falls back to the device path for such a
        // record.
        EXPECT_EQ(device.serialNumber, "");
        EXPECT_EQ(device.address.get(), "");
        EXPECT_EQ(device.hostName.get(), c.hostName) << c.name;
        EXPECT_EQ(listing.menuText, c.menuText);
        // Building a listing reserves no menu id. The id comes later, when the record is put into
        // a list and menu.
        EXPECT_EQ(device.menuId, 0u);
    }
}

TEST(EnumerateCaptureDevices, ListsRecognisedDevicesInOrderWithMenuEntries)
{
    FakeDevicesMenu menu;
    DeviceList devices(menu);
    // The webcam matches neither rule and is dropped without leaving a gap. "Thermal" has no
    // matching name and gets in through its USB path alone, hence localChannelOnly below.
    EnumerateCaptureDevices(devices, menu,
                            {{"Integrated Webcam", "usb#vid_0c45&pid_6713##video0", "/dev/video0"},
                             {"VEXO USB Camera", "usb#vid_7a3e&pid_1004#0815#video2", "/dev/video2"},
                             {"Thermal", "usb#vid_7a3e&pid_1004#0816#video4", "/dev/video4"}});
    ASSERT_EQ(devices.Count(), 2u);
    const auto entries = menu.entries();
    ASSERT_EQ(entries.size(), 3u);  // the separator, then one entry per record
    EXPECT_EQ(entries[1].label, "VEXO USB Camera");
    EXPECT_EQ(entries[2].label, "Thermal");
    // Looking the records up by the ids of the menu entries proves that entry and record carry the
    // same id, which is what a menu choice relies on.
    const CDevice* first = devices.FindByMenuId(entries[1].id);
    const CDevice* second = devices.FindByMenuId(entries[2].id);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->menuId, second->menuId);
    EXPECT_EQ(first->devicePath, "usb#vid_7a3e&pid_1004#0815#video2");
    EXPECT_TRUE(second->localChannelOnly);
}

TEST(FriendlyNameForPath, MatchesIgnoringCaseLastMatchWins)
{
    const std::vector<VideoCaptureDevice> present = {
        {"First", "1394#VEXO&KR910#D204000012E5C00#video0", "/dev/video0"},
        {"Other", "usb#vid_0c45&pid_6713##video1", "/dev/video1"},
        {"Second", "1394#vexo&kr910#d204000012e5c00#video0", "/dev/video0"},
    };
    // "First" and "Second" have the same path apart from case. The later one is returned, so the
    // search must not stop at the first hit.
    EXPECT_EQ(FriendlyNameForPath(present, "1394#Vexo&KR910#D204000012E5C00#VIDEO0"), "Second");
    EXPECT_EQ(FriendlyNameForPath(present, "USB#VID_0C45&PID_6713##VIDEO1"), "Other");
    EXPECT_EQ(FriendlyNameForPath(present, "1394#VEXO&KR910#D204000012E5C00#video9"), "");
    EXPECT_EQ(FriendlyNameForPath({}, ""), "");
}

TEST(CaptureDeviceChange, IeeeCamerasArriveEveryTimeDepartedRecordsGoFirstMatchOnly)
{
    FakeDevicesMenu menu;
    DeviceList devices(menu);
    const std::string path = "1394#VEXO&KR910#D204000012E5C00#video0";
    const std::uint32_t first = AddArrivedCaptureDevice(devices, menu, path, "VEXO KR910");
    // The same path arriving twice makes a second record with its own id; arrivals are not checked
    // for duplicates. A missing name does not prevent the record either.
    const std::uint32_t second = AddArrivedCaptureDevice(devices, menu, path, "");  // not listed yet: no name
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_NE(first, second);
    ASSERT_EQ(devices.Count(), 2u);
    const CDevice* record = devices.FindByMenuId(first);
    EXPECT_EQ(record->name, "VEXO KR910");
    EXPECT_EQ(record->description.get(), "Video capture device");
    EXPECT_TRUE(record->isLocal);
    EXPECT_EQ(record->hostName.get(), "");  // nothing derived on arrival
    EXPECT_EQ(record->useFrameHeader.load(), 0);
    EXPECT_EQ(menu.entries().back().label, "");

    // USB capture cameras and other makers are listed at the next start only.
    EXPECT_EQ(AddArrivedCaptureDevice(devices, menu, "usb#vid_7a3e&pid_1004#0815#video2", "VEXO USB"), 0u);
    // Arrival compares the path case-sensitively, so this lower-case spelling is refused with id
    // 0. Removal further down ignores case.
    EXPECT_EQ(AddArrivedCaptureDevice(devices, menu, "1394#vexo&kr910#1#video3", "VEXO"), 0u);
    EXPECT_EQ(devices.Count(), 2u);

    // Both records match this path. The one added first goes and its twin stays, so one departure
    // takes away one record.
    EXPECT_TRUE(RemoveDepartedCaptureDevice(devices, "1394#vexo&kr910#d204000012e5c00#VIDEO0"));
    EXPECT_EQ(devices.FindByMenuId(first), nullptr);
    EXPECT_NE(devices.FindByMenuId(second), nullptr);
    EXPECT_FALSE(RemoveDepartedCaptureDevice(devices, "1394#VEXO&KR910#0#video9"));  // unknown: no change
    EXPECT_EQ(devices.Count(), 1u);
}

TEST(CaptureDeviceChange, RemovingTheCurrentDeviceClearsItAndStopsPlayback)
{
    FakeDevicesMenu menu;
    DeviceList devices(menu);
    std::vector<bool> hookCalls;
    devices.SetCurrentRemovedHook([&hookCalls](bool stopPlayback) { hookCalls.push_back(stopPlayback); });
    EnumerateCaptureDevices(devices, menu, {{"VEXO USB Camera", "usb#vid_7a3e&pid_1004#0815#video2", "/dev/video2"}});
    // In a fresh list the first record gets kFirstMenuId, which makes it findable here without
    // going through the menu.
    CDevice* current = devices.FindByMenuId(DeviceList::kFirstMenuId);
    ASSERT_NE(current, nullptr);
    ASSERT_TRUE(devices.SetCurrentDevice(current));

    // A departed device asks for playback to be stopped, which is the true seen by the hook. The
    // menu entry goes at once, while the record remains the current device until it is cleared.
    EXPECT_TRUE(RemoveDepartedCaptureDevice(devices, "usb#vid_7a3e&pid_1004#0815#video2"));
    EXPECT_EQ(hookCalls, std::vector<bool>{true});
    EXPECT_TRUE(devices.IsCurrentDeviceRemoved()) << "current until the window has stopped playback";
    EXPECT_EQ(menu.entries().size(), 1u);  // only the separator is left
}

}  // namespace
