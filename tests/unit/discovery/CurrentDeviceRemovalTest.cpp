// What the window does, on its user-interface thread, when the current device leaves the list:
// the order of the steps per source of the removal, recorded by fakes.
#include "CurrentDeviceRemoval.h"
#include "DeviceList.h"
#include "FakeDevicesMenu.h"
#include "FakeFrameServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Ties a DeviceList to fake frame services, so that work posted for the user-interface thread
// waits until a test runs it. The menu is declared before the list because the list is constructed
// with a reference to it.
struct CurrentRemovalFixture : ::testing::Test {
    FakeDevicesMenu menu;
    DeviceList devices{menu};
    std::shared_ptr<FakeFrameServices> frame = std::make_shared<FakeFrameServices>();
    // Each step with the current device as it saw it.
    std::vector<std::string> steps;

    CurrentRemovalFixture()
    {
        // The first callback is the stop step, the second the disable step, which is told whether
        // a stop came before it. Logging the current device in each shows on which side of the
        // clearing the step ran.
        HandCurrentRemovalToUiThread(
            devices, frame,
            {[this] { steps.push_back("stop, current " + CurrentName()); },
             [this](bool stopped) {
                 steps.push_back(std::string("disable") + (stopped ? " after stop" : "") + ", current " + CurrentName());
             }});
    }

    std::string CurrentName() const
    {
        return devices.currentDevice() != nullptr ? devices.currentDevice()->name : "none";
    }
    CDevice* Add(const std::string& name)
    {
        auto device = std::make_unique<CDevice>();
        device->name = name;
        return devices.Add(std::move(device));
    }
};

TEST_F(CurrentRemovalFixture, StepsInTheOrderTheSourceAsksFor)
{
    struct Case {
        const char* source;
        bool stopPlayback;
        bool otherSelectedMeanwhile;
        const char* currentBeforeTheUiThread;
        std::vector<std::string> steps;
        const char* currentAfter;
    };
    // With stopPlayback the stop step must still see cam, and the clearing falls between it and
    // the disable step. Without it, Remove has already cleared cam, so a single step is left. If
    // another listed camera was chosen in the meantime, the posted work does nothing, as stopping
    // would hit the wrong camera.
    const Case cases[] = {
        {"adapter unplugged: stop, clear, disable", true, false, "cam",
         {"stop, current cam", "disable after stop, current none"}, "none"},
        {"DNS-SD goodbye: cleared at once, disabled, playback goes on", false, false, "none",
         {"disable, current none"}, "none"},
        {"adapter unplugged, another camera chosen before the UI thread got to it", true, true, "other", {}, "other"},
    };
    for (const Case& c : cases) {
        // All cases share one fixture, so the steps and records of the previous case have to go
        // first.
        steps.clear();
        devices.Clear();
        CDevice* cam = Add("cam");
        CDevice* other = Add("other");
        ASSERT_TRUE(devices.SetCurrentDevice(cam));

        ASSERT_TRUE(devices.Remove(cam, c.stopPlayback));
        if (c.otherSelectedMeanwhile) {
            ASSERT_TRUE(devices.SetCurrentDevice(other));
        }
        EXPECT_TRUE(steps.empty()) << c.source << ": the worker only posts";
        EXPECT_EQ(CurrentName(), c.currentBeforeTheUiThread) << c.source;

        // Runs the posted work on the test's own thread, in place of the user-interface thread.
        // Everything checked before this line is the state the worker leaves behind.
        frame->RunPosted();
        EXPECT_EQ(steps, c.steps) << c.source;
        EXPECT_EQ(CurrentName(), c.currentAfter) << c.source;
    }
}

TEST_F(CurrentRemovalFixture, RemovingAnotherRecordPostsNothing)
{
    CDevice* cam = Add("cam");
    CDevice* other = Add("other");
    ASSERT_TRUE(devices.SetCurrentDevice(cam));
    // Asking for a stop has no effect when the removed record is not the current one.
    devices.Remove(other, true);
    EXPECT_EQ(frame->PendingCount(), 0u);
    EXPECT_EQ(CurrentName(), "cam");
}

}  // namespace
