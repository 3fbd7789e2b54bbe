/*
 * Tests the list that owns the device records, hands out their menu ids and tracks the current
 * device. A record is built outside the list: an id is allocated, the record is filled, then Add
 * takes ownership. An id therefore has to stay reserved between allocation and insertion, also
 * when other threads allocate or the list is cleared. Removing the current device involves the
 * window through a hook, because playback may have to stop before the record can be let go.
 */
#include "DeviceList.h"
#include "FakeDevicesMenu.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {

struct DeviceListFixture : ::testing::Test {
    FakeDevicesMenu menu;
    DeviceList list{menu};
    std::vector<bool> currentRemovedCalls;

    DeviceListFixture()
    {
        list.SetCurrentRemovedHook([this](bool stop) { currentRemovedCalls.push_back(stop); });
    }

    // Follows the order real builders need: reserve the id, create the menu entry under it, then
    // hand the record over. The returned pointer is for the tests; the list owns the record.
    CDevice* AddWithId(const std::string& name)
    {
        auto device = std::make_unique<CDevice>();
        device->name = name;
        device->menuId = list.AllocateMenuId();
        menu.AppendEntry(device->menuId, name);
        return list.Add(std::move(device));
    }
};

TEST_F(DeviceListFixture, FirstIdIs32788AndFreedIdsAreReusedLowestFirst)
{
    CDevice* first = AddWithId("a");
    CDevice* second = AddWithId("b");
    AddWithId("c");
    EXPECT_EQ(first->menuId, 32788u);
    EXPECT_EQ(second->menuId, 32789u);

    // Ids 32788 to 32790 are in use. Freeing 32789 makes it the next one handed out, and the one
    // after that has to skip 32790, still held by "c".
    ASSERT_TRUE(list.Remove(second));
    EXPECT_EQ(list.AllocateMenuId(), 32789u);
    EXPECT_EQ(list.AllocateMenuId(), 32791u);
}

TEST_F(DeviceListFixture, AllocatedIdStaysReservedUntilItsRecordIsDeleted)
{
    const std::uint32_t reserved = list.AllocateMenuId();  // record still being built
    // This second allocation is kept, so 32789 stays taken. The check after the release can then
    // succeed only if 32788 has really become free again.
    EXPECT_NE(list.AllocateMenuId(), reserved);

    list.ReleaseMenuId(reserved);  // the record was discarded before entering the list
    EXPECT_EQ(list.AllocateMenuId(), reserved);
}

TEST_F(DeviceListFixture, ClearFreesTheIdsOfListedRecordsOnly)
{
    AddWithId("a");                                   // 32788
    const std::uint32_t inFlight = list.AllocateMenuId();  // 32789, not yet in the list
    // An id whose record is still being built must survive the clearing, or its builder would
    // later insert a duplicate. 32788 comes free, 32789 does not, so the second allocation below
    // has to pass over it.
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.AllocateMenuId(), 32788u);
    EXPECT_NE(list.AllocateMenuId(), inFlight);
}

TEST_F(DeviceListFixture, IdsGoAboveTheSelectableRangeWithoutBound)
{
    // These 21 records take 32788 to 32808. The next one simply gets 32809; the list refuses
    // nothing at that point.
    for (int i = 0; i < 21; ++i)
        AddWithId("cam");
    EXPECT_EQ(AddWithId("one more")->menuId, 32809u);
}

TEST_F(DeviceListFixture, RemovingTakesTheMenuEntryAway)
{
    CDevice* a = AddWithId("a");
    AddWithId("b");
    ASSERT_TRUE(list.Remove(a));
    const auto entries = menu.entries();
    ASSERT_EQ(entries.size(), 2u);  // separator + b
    EXPECT_EQ(entries[1].label, "b");
    EXPECT_FALSE(list.Remove(a)) << "a removed record is no longer in the list";
}

// Without playback to stop the current device is cleared at once; with it, it stays current
// (no longer listed) until the window has stopped playback and clears it.
TEST_F(DeviceListFixture, RemovingTheCurrentDeviceClearsItAndTellsTheWindow)
{
    struct Case {
        bool stopPlayback;
    };
    // Both rounds run on the same list. Each removes the two records it added, so the second
    // starts empty again.
    for (Case c : {Case{false}, Case{true}}) {
        currentRemovedCalls.clear();
        CDevice* current = AddWithId("current");
        CDevice* other = AddWithId("other");
        ASSERT_TRUE(list.SetCurrentDevice(current));

        list.Remove(other, c.stopPlayback);
        EXPECT_EQ(list.currentDevice(), current) << "another record's removal keeps the current device";
        EXPECT_TRUE(currentRemovedCalls.empty());
        // Clearing acts only on a current device that has left the list, so a late call cannot
        // deselect a listed camera.
        EXPECT_FALSE(list.ClearRemovedCurrentDevice()) << "a listed current device stays";

        list.Remove(current, c.stopPlayback);
        EXPECT_EQ(currentRemovedCalls, std::vector<bool>{c.stopPlayback});
        EXPECT_EQ(list.IsCurrentDeviceRemoved(), c.stopPlayback);
        EXPECT_EQ(list.currentDevice(), c.stopPlayback ? current : nullptr);
        // Returns whether there was something to clear. Without a stop request the removal has
        // already done it, so the answer is false.
        EXPECT_EQ(list.ClearRemovedCurrentDevice(), c.stopPlayback);
        EXPECT_EQ(list.currentDevice(), nullptr);
    }
}

TEST(DeviceListWithoutHook, RemovingTheCurrentDeviceClearsItAtOnce)
{
    FakeDevicesMenu menu;
    DeviceList list{menu};
    CDevice* current = list.Add(std::make_unique<CDevice>());
    ASSERT_TRUE(list.SetCurrentDevice(current));
    // The stop request is made, yet the record does not linger: keeping it current makes sense
    // only if a hook can start the later clearing.
    list.Remove(current, /*stopPlaybackIfCurrent=*/true);
    EXPECT_EQ(list.currentDevice(), nullptr) << "nobody would stop playback and clear it later";
}

TEST_F(DeviceListFixture, OnlyListedRecordsCanBecomeCurrent)
{
    // The record is valid but not owned by the list. Accepting it would leave a current pointer
    // whose lifetime the list does not control.
    CDevice outside;
    EXPECT_FALSE(list.SetCurrentDevice(&outside));
    EXPECT_EQ(list.currentDevice(), nullptr);
}

TEST_F(DeviceListFixture, FindReturnsTheFirstMatch)
{
    CDevice* first = AddWithId("same");
    AddWithId("same");
    EXPECT_EQ(list.Find([](const CDevice& d) { return d.name == "same"; }), first);
    EXPECT_EQ(list.FindByMenuId(32789)->menuId, 32789u);
    EXPECT_EQ(list.FindByMenuId(40000), nullptr);
}

// Several threads build records (allocate, work without the lock, insert) and remove them at
// the same time: no two records may ever hold the same id.
TEST_F(DeviceListFixture, ConcurrentBuildersNeverShareAnId)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 300;
    // Atomic because several threads may set it while others are still running.
    std::atomic<bool> duplicate{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                auto device = std::make_unique<CDevice>();
                device->menuId = list.AllocateMenuId();
                device->name = std::to_string(t);
                // Widens the gap between allocation and insertion, when the id is held by no
                // listed record and could wrongly be given out again.
                std::this_thread::yield();  // the product reads would run here
                CDevice* added = list.Add(std::move(device));
                {
                    // Held for the whole pass, so that the set describes one moment of the list
                    // and no record disappears during the loop. The braces end the lock before
                    // Remove is called.
                    std::lock_guard lock(list.deviceLock());
                    std::set<std::uint32_t> seen;
                    list.ForEach([&](CDevice& d) {
                        if (!seen.insert(d.menuId).second)
                            duplicate = true;
                    });
                }
                // Each thread removes only records it added itself, so its pointer is still valid
                // here. Every second round keeps its record: 150 of 300 per thread, 600 in all.
                if (round % 2 == 0)
                    list.Remove(added);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(duplicate.load());
    EXPECT_EQ(list.Count(), static_cast<std::size_t>(kThreads * kRounds / 2));
}

}  // namespace
