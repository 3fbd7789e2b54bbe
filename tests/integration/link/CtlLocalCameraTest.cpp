// vexo-ctl on the device node of the maker's USB camera on a fake sysfs (FakeUvcCamera: the test
// answers the kernel's extension-unit control queries like the camera). Runs under
// umockdev-wrapper; vexo-ctl inherits it.
#include "FakeUvcCamera.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

ProgramResult Ctl(const std::vector<std::string>& arguments)
{
    return RunProgram(VEXO_CTL_PATH, arguments);
}

class LocalCameraCtl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!camera.InMockEnvironment())
            GTEST_SKIP() << "needs umockdev-wrapper (the test is registered to run under it)";
    }
    FakeUvcCamera camera;
};

TEST_F(LocalCameraCtl, GetAndSetGoThroughTheExtensionUnit)
{
    std::string error;
    ASSERT_TRUE(camera.Add("7a3e", "1004", true, error)) << error;
    const auto get = Ctl({"get", "/dev/video7", ".system.rtp.frequency"});
    EXPECT_EQ(get.exitStatus, 0) << get.error;
    EXPECT_EQ(get.output, "1\n");
    const auto set = Ctl({"set", "/dev/video7", ".image.state.freeze.set", "byte", "1"});
    EXPECT_EQ(set.exitStatus, 0) << set.error;
    const auto refused = Ctl({"get", "/dev/video7", ".no.such.resource"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.error.find("/dev/video7: camera error 5"), std::string::npos) << refused.error;

    const auto requests = camera.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].kind, 0x11);
    EXPECT_EQ(requests[1].path, ".image.state.freeze.set");
    EXPECT_EQ(requests[1].value[0], 0x01);
    EXPECT_EQ(camera.WrongQueries(), 0);
}

// Both programs talk to the one extension unit at the same moment; the node's lock keeps every
// answer with the program that asked (without it the camera's answers cross).
TEST_F(LocalCameraCtl, TwoProgramsAtOnceEachGetTheirOwnAnswer)
{
    std::string error;
    ASSERT_TRUE(camera.Add("7a3e", "1004", true, error)) << error;
    ProgramResult first, second;
    std::thread other([&] { first = Ctl({"get", "/dev/video7", ".system.rtp.frequency"}); });
    second = Ctl({"get", "/dev/video7", ".no.such.resource"});
    other.join();
    EXPECT_EQ(first.exitStatus, 0) << first.error;
    EXPECT_EQ(first.output, "1\n");
    EXPECT_EQ(second.exitStatus, 1) << second.error;
}

TEST_F(LocalCameraCtl, AVideoDeviceOfAnotherMakerIsNoCamera)
{
    std::string error;
    ASSERT_TRUE(camera.Add("046d", "0825", false, error)) << error;
    const auto get = Ctl({"get", "/dev/video7", ".system.rtp.frequency"});
    EXPECT_EQ(get.exitStatus, 3);
    EXPECT_NE(get.error.find("/dev/video7: not a VEXO camera (USB 046d:0825)"), std::string::npos) << get.error;
}

}  // namespace
