/*
 * Checks which resource writes the camera commands produce for focus, adjustment and freeze. Each
 * test selects a device by setting the pointer in the recording writer, calls the commands and
 * compares the recorded path=value strings in order. The commands keep running flags and toggle
 * states between calls, so the order of calls and the device selected at each one decide the
 * result.
 */
#include "CameraCommands.h"
#include "RecordingWriter.h"

#include <gtest/gtest.h>

namespace {

using Writes = std::vector<std::string>;

// The commands hold the writer they are built with, so changing writer.device between two calls
// acts like the user choosing another camera. The writer is declared first because members are
// built in declaration order.
struct CameraCommandsFixture : ::testing::Test {
    CDevice older, newer;
    RecordingWriter writer;
    CameraCommands commands{writer};

    CameraCommandsFixture()
    {
        Configure(older, kOlder);
        Configure(newer, kPlainNewer);
    }
};

TEST_F(CameraCommandsFixture, AutoFocusPerGeneration)
{
    // The same command must pick its path from the device current at the call: the newer camera is
    // written first, then the older one.
    writer.device = &newer;
    commands.OnAutoFocus();
    writer.device = &older;
    commands.OnAutoFocus();
    EXPECT_EQ(writer.writes, (Writes{".system.focus.autofull=1", ".image.focus.auto=1"}));
}

TEST_F(CameraCommandsFixture, HeldFocusButtonWritesOneStartAndOneStop)
{
    using Direction = CameraCommands::FocusDirection;
    // Five calls on the newer camera leave three writes: the second press finds Near already
    // running and the second release finds it stopped. Near drives at -50 and Far at 50.
    writer.device = &newer;
    commands.OnFocusButton(Direction::Near, true);
    commands.OnFocusButton(Direction::Near, true);  // a repeated "down" changes nothing
    EXPECT_TRUE(commands.focusNearRunning);
    commands.OnFocusButton(Direction::Near, false);
    commands.OnFocusButton(Direction::Near, false);
    commands.OnFocusButton(Direction::Far, true);
    writer.device = &older;  // the stop goes to the device selected at release
    commands.OnFocusButton(Direction::Far, false);
    EXPECT_EQ(writer.writes, (Writes{".system.focus.speed=-50", ".system.focus.speed=0", ".system.focus.speed=50",
                                     ".image.focus.motor=0"}));
}

TEST_F(CameraCommandsFixture, FocusButtonWithoutDeviceKeepsItsFlag)
{
    using Direction = CameraCommands::FocusDirection;
    writer.device = &newer;
    commands.OnFocusButton(Direction::Far, true);
    writer.device = nullptr;
    commands.OnFocusButton(Direction::Far, false);
    // The stop could not be sent, so the flag stays set; it is what lets the later release still
    // write speed 0.
    EXPECT_TRUE(commands.focusFarRunning);
    writer.device = &newer;
    commands.OnFocusButton(Direction::Far, false);
    EXPECT_EQ(writer.writes, (Writes{".system.focus.speed=50", ".system.focus.speed=0"}));
}

// A button released while no device was selected leaves its motor running: the next focus event
// with a device stops it first, whichever button that event is for.
TEST_F(CameraCommandsFixture, MotorReleasedWithoutDeviceStopsAtTheNextFocusEvent)
{
    using Direction = CameraCommands::FocusDirection;
    struct Case {
        const char* name;
        Direction next;
        Writes writes;
    };
    const Case cases[] = {
        {"same button pressed again", Direction::Far,
         {".system.focus.speed=50", ".system.focus.speed=0", ".system.focus.speed=50"}},
        {"other button pressed", Direction::Near,
         {".system.focus.speed=50", ".system.focus.speed=0", ".system.focus.speed=-50"}},
    };
    for (const Case& c : cases) {
        // A new object for each case, since running flags left by the previous case would add a
        // stop at the start of this one. The writer is shared, so its record is cleared too.
        CameraCommands fresh{writer};
        writer.writes.clear();
        writer.device = &newer;
        fresh.OnFocusButton(Direction::Far, true);
        writer.device = nullptr;
        fresh.OnFocusButton(Direction::Far, false);
        writer.device = &newer;
        // Far was started at 50 and its release was lost. This press first writes 0 for the motor
        // still running, then 50 or -50 for the button now held.
        fresh.OnFocusButton(c.next, true);
        EXPECT_EQ(writer.writes, c.writes) << c.name;
        // Far counts as running afterwards only if it was the button pressed again; the late stop
        // clears its flag otherwise.
        EXPECT_EQ(fresh.focusFarRunning, c.next == Direction::Far) << c.name;
    }
}

TEST_F(CameraCommandsFixture, AdjustToggleAlternatesFromManual)
{
    writer.device = &newer;
    // Three calls show both the starting point and the return to it: manual, auto, manual.
    for (int i = 0; i < 3; ++i)
        commands.OnAdjustToggle();
    EXPECT_EQ(writer.writes, (Writes{".image.contadj.adjMode=\"manual\"", ".image.contadj.adjMode=\"auto\"",
                                     ".image.contadj.adjMode=\"manual\""}));
    writer.writes.clear();
    // The toggle state lives in the object, and three calls have left it flipped; a new one starts
    // from manual again for the older camera, which takes 0 for manual and 1 for auto.
    CameraCommands fresh{writer};
    writer.device = &older;
    for (int i = 0; i < 3; ++i)
        fresh.OnAdjustToggle();
    EXPECT_EQ(writer.writes, (Writes{".image.adj.auto.cont=0", ".image.adj.auto.cont=1", ".image.adj.auto.cont=0"}));
}

TEST_F(CameraCommandsFixture, FreezeToggleIsNotResetBySwitchingCameras)
{
    writer.device = &older;
    commands.OnFreezeToggle();
    // One state serves both cameras. The newer one therefore continues with the second step, live,
    // and reaches freeze only on the third call; a reset would have made it begin with freeze.
    writer.device = &newer;
    commands.OnFreezeToggle();
    commands.OnFreezeToggle();
    EXPECT_EQ(writer.writes, (Writes{".image.adj.freeze=0", ".image.state.live.set=1", ".image.state.freeze.set=1"}));
}

TEST_F(CameraCommandsFixture, NothingWithoutDeviceAndTogglesStay)
{
    // No device has been selected in this test. The states must not flip on a press that sent
    // nothing, or the next press with a camera would write the wrong half of the pair.
    commands.OnAutoFocus();
    commands.OnAdjustToggle();
    commands.OnFreezeToggle();
    EXPECT_TRUE(writer.writes.empty());
    EXPECT_FALSE(commands.adjustState);
    EXPECT_FALSE(commands.freezeState);
}

}  // namespace
