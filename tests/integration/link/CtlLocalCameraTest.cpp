// vexo-ctl on the device node of the maker's USB camera on a fake sysfs (FakeUvcCamera: the test
// answers the kernel's extension-unit control queries like the camera). Runs under
// umockdev-wrapper; vexo-ctl inherits it.
#include "FakeUvcCamera.h"
#include "TestProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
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
    EXPECT_NE(refused.error.find("/dev/video7: camera refused with code 5"), std::string::npos) << refused.error;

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

// IEEE-1394 device files on the fake sysfs: this machine's controller (fw0) and a camera (fw1)
// whose device file takes no firewire-cdev requests (umockdev answers none here): vexo-ctl
// tells the controller from the camera and names what stopped the AV/C command.
TEST_F(LocalCameraCtl, Ieee1394DeviceFilesGoTheRawAvcWay)
{
    UMockdevTestbed* testbed = umockdev_testbed_new();
    const char* description =
        "P: /devices/pci0000:00/firewire/fw0\nN: fw0\nE: DEVNAME=/dev/fw0\nE: MAJOR=244\nE: MINOR=0\n"
        "E: SUBSYSTEM=firewire\nA: dev=244:0\nA: is_local=1\nA: guid=0x0011223344556677\n\n"
        "P: /devices/pci0000:00/firewire/fw1\nN: fw1\nE: DEVNAME=/dev/fw1\nE: MAJOR=244\nE: MINOR=1\n"
        "E: SUBSYSTEM=firewire\nA: dev=244:1\nA: is_local=0\nA: guid=0x2e5c000012345678\nA: vendor=0x005c2e\n"
        "A: vendor_name=VEXO\nA: model=0x000910\nA: model_name=KR910\n\n"
        "P: /devices/pci0000:00/firewire/fw1/fw1.0\nE: SUBSYSTEM=firewire\nA: specifier_id=0x00a02d\n"
        "A: version=0x010001\n";
    GError* failure = nullptr;
    const bool added = umockdev_testbed_add_from_string(testbed, description, &failure);
    if (failure != nullptr)
        g_error_free(failure);
    ASSERT_TRUE(added);

    const auto controller = Ctl({"get", "/dev/fw0", ".system.rtp.frequency"});
    EXPECT_EQ(controller.exitStatus, 3);
    EXPECT_NE(controller.error.find("/dev/fw0: not a camera (an IEEE-1394 node without camera units)"),
              std::string::npos)
        << controller.error;
    const auto cameraNode = Ctl({"set", "/dev/fw1", ".image.state.freeze.set", "byte", "1"});
    EXPECT_EQ(cameraNode.exitStatus, 3);
    EXPECT_NE(cameraNode.error.find("/dev/fw1: the device does not take the camera's control requests"),
              std::string::npos)
        << cameraNode.error;
    std::printf("[vexo-ctl 1394] exit %d: %s[vexo-ctl 1394] exit %d: %s", controller.exitStatus,
                controller.error.c_str(), cameraNode.exitStatus, cameraNode.error.c_str());
    g_object_unref(testbed);
}

}  // namespace
