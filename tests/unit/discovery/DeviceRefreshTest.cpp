/*
 * Exercises the whole refresh cycle: an enumeration pass empties list and menu, lists the local
 * and start-up cameras and posts a ready message, which then selects and plays a camera. Between
 * passes, cameras arrive by hand, by device change or by subnet scan, each route with its own rule
 * for duplicates and selection. Cameras added by address are also kept in a settings file and
 * listed again by the next run. Posted work runs when a test calls RunPosted, so the state before
 * and after the ready message can be examined separately.
 */
#include "CapturedLog.h"
#include "DeviceMenuLabels.h"
#include "DeviceRefresh.h"
#include "FakeDevicesMenu.h"
#include "FakeFrameServices.h"
#include "FakePlayback.h"
#include "FakeSubnetProbe.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Menu and frame services are shared with the refresh object, and declared before it because its
// initializer uses them.
struct DeviceRefreshFixture : ::testing::Test {
    std::shared_ptr<FakeDevicesMenu> menu = std::make_shared<FakeDevicesMenu>();
    std::shared_ptr<FakeFrameServices> frame = std::make_shared<FakeFrameServices>();
    DeviceRefresh refresh{menu, frame};
    FakePlayback playback;

    std::vector<VideoCaptureDevice> present;  // the machine's capture devices, as the test sets them

    DeviceRefreshFixture()
    {
        refresh.SetPlayback(&playback);
        // Captures the fixture, not a copy of the vector, so a test can change present between
        // calls and the next query sees it.
        refresh.SetCaptureDeviceSource([this] { return present; });
    }

    // The separator has id 0 and is shown as "-", which lets a test state exactly whether it is
    // there.
    std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const auto& entry : menu->entries())
            labels.push_back(entry.id == 0 ? "-" : entry.label);
        return labels;
    }
};

TEST_F(DeviceRefreshFixture, EnumerationEmptiesListAndMenuThenPostsReady)
{
    // Addresses are written as numbers with the first octet highest: 0x0A000002 is 10.0.0.2.
    refresh.AddManualEntry(0x0A000002);
    refresh.EnumerateDevices();
    EXPECT_TRUE(Labels().empty()) << "the separator goes too";
    EXPECT_EQ(refresh.devices().Count(), 0u);
    EXPECT_EQ(frame->PendingCount(), 1u);

    EXPECT_EQ(frame->RunPosted(), 1);
    // With no record at all not even a stop is issued, unlike a ready message that finds other
    // records but not 32788.
    EXPECT_TRUE(playback.calls.empty()) << "an empty list selects nothing";
}

TEST_F(DeviceRefreshFixture, UnreadableMenuEndsTheEnumerationWithoutPosting)
{
    refresh.AddManualEntry(0x0A000002);
    // The menu cannot be emptied in step with the list, so the pass gives up before touching the
    // records and posts no ready message.
    menu->SetUnreadable(true);
    refresh.EnumerateDevices();
    EXPECT_EQ(refresh.devices().Count(), 1u);
    EXPECT_EQ(frame->PendingCount(), 0u);
}

TEST_F(DeviceRefreshFixture, ReadyMessageSelectsTheRecordHolding32788)
{
    refresh.EnumerateDevices();
    // Records added after the pass emptied the list but before the message is handled.
    refresh.AddManualEntry(0x0A000002);  // 32788
    refresh.AddManualEntry(0x0A000003);  // 32789
    frame->RunPosted();
    ASSERT_NE(refresh.devices().currentDevice(), nullptr);
    EXPECT_EQ(refresh.devices().currentDevice()->menuId, 32788u);
    EXPECT_EQ(playback.calls, (std::vector<std::string>{"stop", "play"}));
    EXPECT_FALSE(playback.IsStopped());
    // Index 0 is the first camera here, because the enumeration removed the separator and adding
    // entries does not bring it back. Tests that skip the enumeration find their first camera at
    // index 1.
    EXPECT_TRUE(menu->entries()[0].checked);
}

TEST_F(DeviceRefreshFixture, ReadyMessageFindsNothingWhen32788WasRemoved)
{
    refresh.EnumerateDevices();
    refresh.AddManualEntry(0x0A000002);
    refresh.AddManualEntry(0x0A000003);
    // Leaves 32789 as the only record. Selection goes by the id and does not fall back to the next
    // camera: playback is stopped, nothing is found and no play follows.
    refresh.devices().Remove(refresh.devices().FindByMenuId(32788));
    frame->RunPosted();
    EXPECT_EQ(refresh.devices().currentDevice(), nullptr);
    EXPECT_EQ(playback.calls, std::vector<std::string>{"stop"});
}

TEST_F(DeviceRefreshFixture, StartupCamerasSurviveTheEnumerationAndTheFirstIsSelected)
{
    // Has to be set before the pass, which lists these cameras after emptying the list. The first
    // thus gets 32788, the id that the ready message looks for.
    refresh.SetStartupCameras({0x0A4D0002, 0x0A4D0003});
    refresh.EnumerateDevices();
    frame->RunPosted();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"IR Camera (10.77.0.2)", "IR Camera (10.77.0.3)"}));
    ASSERT_NE(refresh.devices().currentDevice(), nullptr);
    EXPECT_EQ(refresh.devices().currentDevice()->address, "10.77.0.2");
}

TEST_F(DeviceRefreshFixture, SelectionMovesTheCheckMarkAndRestartsPlayback)
{
    const auto first = refresh.AddManualEntry(0x0A000002);
    const auto second = refresh.AddManualEntry(0x0A000003);
    refresh.SelectDevice(first);
    refresh.SelectDevice(second);
    // Choosing the current camera is not skipped as a no-op; it restarts playback, hence the third
    // stop and play pair.
    refresh.SelectDevice(second);  // the current one again: stop and play again
    const auto entries = menu->entries();
    EXPECT_FALSE(entries[1].checked);
    EXPECT_TRUE(entries[2].checked);
    EXPECT_EQ(playback.calls, (std::vector<std::string>{"stop", "play", "stop", "play", "stop", "play"}));
}

TEST_F(DeviceRefreshFixture, SelectingAnIdNoRecordHoldsLeavesNothingCurrent)
{
    const auto first = refresh.AddManualEntry(0x0A000002);
    refresh.SelectDevice(first);
    // A menu choice can come in after its record has gone. The old selection is given up as well:
    // its check mark goes and playback stays stopped.
    refresh.SelectDevice(32800);
    EXPECT_EQ(refresh.devices().currentDevice(), nullptr);
    EXPECT_FALSE(menu->entries()[1].checked);
    EXPECT_TRUE(playback.IsStopped());
}

TEST_F(DeviceRefreshFixture, SameAddressTwiceGivesTwoEntries)
{
    // AddManualEntry does not look for an existing address. AddCameraByAddress, tested further
    // down, does.
    const auto a = refresh.AddManualEntry(0x0A000002);
    const auto b = refresh.AddManualEntry(0x0A000002);
    EXPECT_NE(a, b);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"-", "IR Camera (10.0.0.2)", "IR Camera (10.0.0.2)"}));
    EXPECT_EQ(refresh.devices().Count(), 2u);
}

// Decodes to serial 1234: the first eight digits, D2040000, are read lowest byte first as
// 000004D2, and the ninth digit before the marker is ignored.
constexpr const char* kFirewirePath = "1394#VEXO&KR910#D2040000012E5C00#fw1";

TEST_F(DeviceRefreshFixture, LocalCameraListedAtStartIsSelectedAndPlayed)
{
    // The webcam comes first but matches neither listing rule. It uses up no id, so the second
    // device still gets 32788 and is the one selected.
    present = {{"C270 HD WEBCAM", "usb#vid_046d&pid_0825##video0", "/dev/video0"},
               {"VEXO KR910", kFirewirePath, "/dev/fw1", CaptureBus::Iidc1394, 0x005c2e01000004d2}};
    refresh.EnumerateDevices();
    EXPECT_EQ(Labels(), std::vector<std::string>{"VEXO KR910 (1234)"});
    frame->RunPosted();
    const CDevice* current = refresh.devices().currentDevice();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->menuId, DeviceList::kFirstMenuId);
    EXPECT_EQ(current->devicePath, kFirewirePath);
    EXPECT_EQ(current->hostName.get(), "ROVOV1234");
    EXPECT_EQ(current->useFrameHeader.load(), 1);
    EXPECT_EQ(playback.calls, (std::vector<std::string>{"stop", "play"}));
}

TEST_F(DeviceRefreshFixture, ArrivingFirewireCamerasAreListedEachTimeOthersAtTheNextStart)
{
    using Change = IVideoDeviceEvents::Change;
    refresh.EnumerateDevices();
    frame->RunPosted();
    // The source is queried on arrival for the friendly name belonging to the path. The labels
    // below lack the "(1234)" of an enumerated camera, since arrival derives no serial text.
    present = {{"VEXO KR910", kFirewirePath, "/dev/fw1", CaptureBus::Iidc1394, 1}};
    refresh.OnDeviceChange(Change::Arrival, kFirewirePath);
    refresh.OnDeviceChange(Change::Arrival, kFirewirePath);  // no unplug in between: a second record
    // An enumeration pass would list this path, and arrival ignores it. The 1394 camera of another
    // maker after it is ignored as well.
    refresh.OnDeviceChange(Change::Arrival, "usb#vid_7a3e&pid_1004#0815#video2");
    refresh.OnDeviceChange(Change::Arrival, "1394#Other&Cam#0100000000000000#fw2");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"VEXO KR910", "VEXO KR910"}));

    // Not listed (yet) by the enumerator: no name.
    present.clear();
    // The source no longer reports a name for this path. The camera is still added, with an empty
    // label, so that a slow enumerator does not lose it.
    refresh.OnDeviceChange(Change::Arrival, "1394#VEXO&KR910#0300000000000000#fw3");
    EXPECT_EQ(Labels(), (std::vector<std::string>{"VEXO KR910", "VEXO KR910", ""}));
    EXPECT_TRUE(playback.calls.empty()) << "an arrival selects nothing";
}

TEST_F(DeviceRefreshFixture, UnplugOfTheCurrentDeviceStopsPlaybackAndClearsIt)
{
    using Change = IVideoDeviceEvents::Change;
    std::vector<bool> removals;
    // Records the stop request in place of a window. Nothing clears the current device
    // automatically then, so the test can see the state in between and do the clearing itself.
    refresh.devices().SetCurrentRemovedHook([&removals](bool stopPlayback) { removals.push_back(stopPlayback); });
    present = {{"VEXO KR910", kFirewirePath, "/dev/fw1", CaptureBus::Iidc1394, 1}};
    refresh.EnumerateDevices();
    // Gives a second record with the same path but id 32789. The pending ready message selects
    // 32788, so the unplug below hits the current one, being the first match.
    refresh.OnDeviceChange(Change::Arrival, kFirewirePath);  // 32789, same path
    frame->RunPosted();
    ASSERT_EQ(refresh.devices().currentDevice()->menuId, DeviceList::kFirstMenuId);

    refresh.OnDeviceChange(Change::Removal, "1394#vexo&kr910#d2040000012e5c00#FW1");  // case ignored
    EXPECT_EQ(removals, std::vector<bool>{true});
    EXPECT_TRUE(refresh.devices().IsCurrentDeviceRemoved()) << "current until the window has stopped playback";
    EXPECT_TRUE(refresh.devices().ClearRemovedCurrentDevice());
    EXPECT_EQ(Labels(), std::vector<std::string>{"VEXO KR910"}) << "only the first record found goes";

    refresh.OnDeviceChange(Change::Removal, "usb#vid_046d&pid_0825##video0");  // never listed
    EXPECT_EQ(refresh.devices().Count(), 1u);
}

TEST_F(DeviceRefreshFixture, EachScanPassIsOneInfoLineWithItsCounts)
{
    auto probe = std::make_shared<FakeSubnetProbe>();
    probe->AddAdapter("eth0", "10.77.0.1");
    probe->AddAdapter("eth1", "10.78.5.1");
    // With a /24 prefix this adapter is queried at two broadcast addresses. Together with one
    // query for eth0 that makes the three in the log line.
    probe->table.back().ipv4PrefixLengths = {24};  // 10.78.255.255 and 10.78.5.255
    probe->answers["10.77.0.2"] = {{"10.77.0.9", "INFRARED       "}, {"10.77.0.2", "CAM2"}};
    refresh.SetScanServices(probe, {});
    refresh.AddManualEntry(0x0A4D0002);  // listed already: answers, but is no new camera

    // Starts capturing after the manual entry was added, so the two lines counted below come from
    // the scan alone.
    CapturedLog log;
    refresh.ScanNetworks();
    const std::vector<std::string> lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "vexo.discovery: subnet scan: 2 adapters, 3 queries, 2 answers, 1 new cameras");
    EXPECT_EQ(lines.size(), 2u) << "and one line per new camera";
}

// A program without a window (vexo-ctl discover): the scan's entries keep the labels the window
// would show, and a refresh without frame services posts nothing, even from an enumeration pass.
TEST(WindowlessDeviceRefresh, KeepsTheScansLabelsAndPostsNothing)
{
    auto labels = std::make_shared<DeviceMenuLabels>();
    // Built without frame services, so the enumeration at the end has nowhere to post its ready
    // message and must cope with that.
    DeviceRefresh refresh(labels);
    // An empty source keeps the capture devices of the machine running the test out of the result.
    refresh.SetCaptureDeviceSource([] { return std::vector<VideoCaptureDevice>{}; });
    auto probe = std::make_shared<FakeSubnetProbe>();
    probe->AddAdapter("eth0", "10.77.0.1");
    probe->answers["10.77.0.2"] = {{"10.77.0.9", "INFRARED       "}, {"10.77.0.2", "CAM2"}};
    refresh.SetScanServices(probe, {});
    refresh.ScanNetworks();

    std::vector<std::string> listed;
    // A record without a label would show up as "?", so a missing entry fails the comparison
    // instead of going unnoticed. The scan name is expected without its padding.
    refresh.devices().ForEach([&](CDevice& device) { listed.push_back(labels->Label(device.menuId).value_or("?")); });
    EXPECT_EQ(listed, (std::vector<std::string>{"INFRARED (10.77.0.9)", "CAM2 (10.77.0.2)"}));
    EXPECT_FALSE(labels->Label(0));

    refresh.EnumerateDevices();  // empties the list; no ready message to post anywhere
    EXPECT_TRUE(refresh.devices().IsEmpty());
}

// Runs of the program sharing one settings file: what one run added by address, the next lists
// again.
struct RememberedCameraFixture : ::testing::Test {
    QTemporaryDir folder;
    // Opens a new QSettings on the same file for each call. Runs share nothing but that file, as
    // separate starts of the program would.
    DeviceRefresh::CameraStoreOpener store = [this] {
        return std::make_unique<QSettings>(folder.filePath("player.ini"), QSettings::IniFormat);
    };
    using Entries = std::vector<std::pair<std::uint32_t, std::string>>;

    // One start: the enumeration pass over the given local cameras and its ready message.
    struct Run {
        std::shared_ptr<FakeDevicesMenu> menu = std::make_shared<FakeDevicesMenu>();
        std::shared_ptr<FakeFrameServices> frame = std::make_shared<FakeFrameServices>();
        DeviceRefresh refresh{menu, frame};
        FakePlayback playback;

        // The source, the store and the start-up cameras must be in place before EnumerateDevices,
        // which uses them. RunPosted then handles the ready message, so a constructed Run has
        // completed its start.
        Run(const DeviceRefresh::CameraStoreOpener& store, std::vector<VideoCaptureDevice> present,
            std::vector<std::uint32_t> startupCameras = {})
        {
            refresh.SetPlayback(&playback);
            refresh.SetCaptureDeviceSource([present] { return present; });
            refresh.SetCameraStore(store);
            refresh.SetStartupCameras(std::move(startupCameras));
            refresh.EnumerateDevices();
            frame->RunPosted();
        }
        // Leaves out the separator by its id 0, so the expected lists hold nothing but cameras, in
        // menu order.
        Entries MenuEntries()
        {
            Entries entries;
            for (const auto& entry : menu->entries())
                if (entry.id != 0)
                    entries.emplace_back(entry.id, entry.label);
            return entries;
        }
    };
};

const std::vector<VideoCaptureDevice> kFirewireCamera = {
    {"VEXO KR910", kFirewirePath, "/dev/fw1", CaptureBus::Iidc1394, 0x005c2e01000004d2}};

TEST_F(RememberedCameraFixture, AddedAddressIsListedAfterTheLocalCamerasAtTheNextStartAndNotPlayed)
{
    {
        Run first(store, {});
        // Lists the camera and keeps it in the store, but selects nothing. The block ends this run
        // before the next one opens the file.
        first.refresh.AddCameraByAddress(0x0A4D0009);
        EXPECT_EQ(first.MenuEntries(), (Entries{{32788, "IR Camera (10.77.0.9)"}}));
        EXPECT_TRUE(first.playback.calls.empty()) << "an added camera waits to be chosen";
    }
    // Local cameras take their ids first and the remembered ones follow. The ready message
    // therefore finds the local camera under 32788, whatever was remembered.
    Run second(store, kFirewireCamera);
    EXPECT_EQ(second.MenuEntries(), (Entries{{32788, "VEXO KR910 (1234)"}, {32789, "IR Camera (10.77.0.9)"}}));
    ASSERT_NE(second.refresh.devices().currentDevice(), nullptr);
    EXPECT_EQ(second.refresh.devices().currentDevice()->menuId, 32788u) << "the local camera plays";
    EXPECT_EQ(second.playback.calls, (std::vector<std::string>{"stop", "play"}));

    // The remembered camera now holds 32788 itself and is still not selected: one that was merely
    // remembered must not start playing on its own. No stop is issued either.
    Run alone(store, {});  // no local camera: listed, still not played
    EXPECT_EQ(alone.MenuEntries(), (Entries{{32788, "IR Camera (10.77.0.9)"}}));
    EXPECT_EQ(alone.refresh.devices().currentDevice(), nullptr);
    EXPECT_TRUE(alone.playback.calls.empty());
}

TEST_F(RememberedCameraFixture, AddressAlreadyListedIsSelectedNotAddedAgain)
{
    Run run(store, {});
    const auto first = run.refresh.AddCameraByAddress(0x0A4D0009);
    run.refresh.AddCameraByAddress(0x0A4D0002);
    // Adding a known address returns the id of the existing record and, unlike the first add,
    // selects and plays it. That accounts for the single stop and play pair below.
    EXPECT_EQ(run.refresh.AddCameraByAddress(0x0A4D0009), first);
    EXPECT_EQ(run.refresh.devices().Count(), 2u);
    ASSERT_NE(run.refresh.devices().currentDevice(), nullptr);
    EXPECT_EQ(run.refresh.devices().currentDevice()->menuId, first);
    EXPECT_EQ(run.playback.calls, (std::vector<std::string>{"stop", "play"}));

    // The repeated add has left the store alone: each address comes back once, in the order first
    // added.
    Run next(store, {});
    EXPECT_EQ(next.MenuEntries(), (Entries{{32788, "IR Camera (10.77.0.9)"}, {32789, "IR Camera (10.77.0.2)"}}));
}

TEST_F(RememberedCameraFixture, StartupCameraAlsoKeptIsListedOnceAndSelected)
{
    {
        Run first(store, {});
        first.refresh.AddCameraByAddress(0x0A4D0009);
    }
    // The same address comes from the start-up list and from the store. One entry results, and it
    // is treated as a start-up camera: selected, where a merely remembered one would wait.
    Run run(store, {}, {0x0A4D0009});
    EXPECT_EQ(run.MenuEntries(), (Entries{{32788, "IR Camera (10.77.0.9)"}}));
    ASSERT_NE(run.refresh.devices().currentDevice(), nullptr);
    EXPECT_EQ(run.refresh.devices().currentDevice()->address, "10.77.0.9");
}

// The range starts at the first id the list hands out and has to reach past 32808, because ids are
// allocated without an upper bound: the 22nd camera gets 32788 + 21 = 32809. It must end below
// 57664, or choosing that command would be taken for a camera.
TEST(SelectableIds, CoverEveryIdHandedOutBelowTheStandardCommands)
{
    EXPECT_FALSE(DeviceRefresh::IsSelectableId(32787));
    EXPECT_TRUE(DeviceRefresh::IsSelectableId(32788));
    EXPECT_TRUE(DeviceRefresh::IsSelectableId(32808));
    EXPECT_TRUE(DeviceRefresh::IsSelectableId(32809)) << "the 22nd camera can be chosen too";
    EXPECT_FALSE(DeviceRefresh::IsSelectableId(57664)) << "About";
}

}  // namespace
