#include "DeviceRefresh.h"
#include "FakeDevicesMenu.h"
#include "FakeFrameServices.h"
#include "FakePlayback.h"

#include <gtest/gtest.h>

namespace {

struct DeviceRefreshFixture : ::testing::Test {
    std::shared_ptr<FakeDevicesMenu> menu = std::make_shared<FakeDevicesMenu>();
    std::shared_ptr<FakeFrameServices> frame = std::make_shared<FakeFrameServices>();
    DeviceRefresh refresh{menu, frame};
    FakePlayback playback;

    DeviceRefreshFixture() { refresh.SetPlayback(&playback); }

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
    refresh.AddManualEntry(0x0A000002);
    refresh.EnumerateDevices();
    EXPECT_TRUE(Labels().empty()) << "the separator goes too";
    EXPECT_EQ(refresh.devices().Count(), 0u);
    EXPECT_EQ(frame->PendingCount(), 1u);

    EXPECT_EQ(frame->RunPosted(), 1);
    EXPECT_TRUE(playback.calls.empty()) << "an empty list selects nothing";
}

TEST_F(DeviceRefreshFixture, UnreadableMenuEndsTheEnumerationWithoutPosting)
{
    refresh.AddManualEntry(0x0A000002);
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
    EXPECT_TRUE(menu->entries()[0].checked);
}

TEST_F(DeviceRefreshFixture, ReadyMessageFindsNothingWhen32788WasRemoved)
{
    refresh.EnumerateDevices();
    refresh.AddManualEntry(0x0A000002);
    refresh.AddManualEntry(0x0A000003);
    refresh.devices().Remove(refresh.devices().FindByMenuId(32788));
    frame->RunPosted();
    EXPECT_EQ(refresh.devices().currentDevice(), nullptr);
    EXPECT_EQ(playback.calls, std::vector<std::string>{"stop"});
}

TEST_F(DeviceRefreshFixture, StartupCamerasSurviveTheEnumerationAndTheFirstIsSelected)
{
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
    refresh.SelectDevice(32800);
    EXPECT_EQ(refresh.devices().currentDevice(), nullptr);
    EXPECT_FALSE(menu->entries()[1].checked);
    EXPECT_TRUE(playback.IsStopped());
}

TEST_F(DeviceRefreshFixture, SameAddressTwiceGivesTwoEntries)
{
    const auto a = refresh.AddManualEntry(0x0A000002);
    const auto b = refresh.AddManualEntry(0x0A000002);
    EXPECT_NE(a, b);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"-", "IR Camera (10.0.0.2)", "IR Camera (10.0.0.2)"}));
    EXPECT_EQ(refresh.devices().Count(), 2u);
}

TEST(SelectableIds, CoverEveryIdHandedOutBelowTheStandardCommands)
{
    EXPECT_FALSE(DeviceRefresh::IsSelectableId(32787));
    EXPECT_TRUE(DeviceRefresh::IsSelectableId(32788));
    EXPECT_TRUE(DeviceRefresh::IsSelectableId(32808));
    EXPECT_TRUE(DeviceRefresh::IsSelectableId(32809)) << "the 22nd camera can be chosen too";
    EXPECT_FALSE(DeviceRefresh::IsSelectableId(57664)) << "About";
}

}  // namespace
