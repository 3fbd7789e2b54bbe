// vexo-ctl against a VEXO USB camera on a fake sysfs (umockdev): the camera's descriptors list
// its extension unit, and the test answers the kernel's extension-unit control queries
// (UVCIOC_CTRL_QUERY) on its device node like the camera would: "not yet" on the first read
// after a request, then the answer. Runs under umockdev-wrapper; vexo-ctl inherits it.
#include "TestProcess.h"

#include <umockdev.h>

#include <gtest/gtest.h>

#include <linux/usb/video.h>
#include <linux/uvcvideo.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes CameraDescriptors()
{
    // Configuration; control interface 0 with input terminal 1, extension unit 4, output
    // terminal 3; streaming interface 1.
    return {9, 0x02, 0, 0, 2, 1, 0, 0x80, 250,
            9, 0x04, 0, 0, 1, 0x0E, 0x01, 0, 0,
            13, 0x24, 0x01, 0x10, 0x01, 0, 0, 0, 0, 0, 0, 0, 0,
            18, 0x24, 0x02, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            27, 0x24, 0x06, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            9, 0x24, 0x03, 3, 0, 0, 0, 0, 0,
            9, 0x04, 1, 0, 0, 0x0E, 0x02, 0, 0};
}

// The camera behind the extension unit (unit 4, selector 1, 256 bytes).
struct FakeCamera {
    std::mutex lock;
    Bytes request;
    bool answeredOnce = false;
    int writes = 0;
    int wrongUnit = 0;

    Bytes Answer()
    {
        const std::string path(reinterpret_cast<const char*>(request.data()) + (request[0] == 0x01 ? 1 : 2));
        if (request[0] == 0x01 && path == ".system.rtp.frequency")
            return {0x02, 0x02, 0x00, 0x00, 0x00, 0x01};
        if (request[0] == 0x11 && path == ".image.state.freeze.set")
            return {0x12, 0x00};
        return {0xFF, 0x05};
    }
};

gboolean HandleIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
{
    auto* camera = static_cast<FakeCamera*>(data);
    if (umockdev_ioctl_client_get_request(client) != UVCIOC_CTRL_QUERY)
        return FALSE;
    // The argument is the address of the query, whose data member points at the control bytes.
    UMockdevIoctlData* argument =
        umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(uvc_xu_control_query), nullptr);
    if (argument == nullptr)
        return FALSE;
    uvc_xu_control_query query{};
    std::memcpy(&query, argument->data, sizeof query);
    UMockdevIoctlData* buffer =
        umockdev_ioctl_data_resolve(argument, offsetof(uvc_xu_control_query, data), query.size, nullptr);
    if (buffer == nullptr || query.unit != 4 || query.selector != 1 || query.size != 256) {
        std::lock_guard hold(camera->lock);
        ++camera->wrongUnit;
        umockdev_ioctl_client_complete(client, -1, ENOENT);
        if (buffer != nullptr)
            g_object_unref(buffer);
        g_object_unref(argument);
        return TRUE;
    }
    std::lock_guard hold(camera->lock);
    if (query.query == UVC_SET_CUR) {
        camera->request.assign(buffer->data, buffer->data + 256);
        camera->answeredOnce = false;
        ++camera->writes;
    } else {
        Bytes answer(256, 0);
        if (camera->answeredOnce) {
            const Bytes given = camera->Answer();
            std::copy(given.begin(), given.end(), answer.begin());
        }
        camera->answeredOnce = true;
        umockdev_ioctl_data_update(buffer, 0, answer.data(), static_cast<gint>(answer.size()));
    }
    umockdev_ioctl_client_complete(client, 0, 0);
    g_object_unref(buffer);
    g_object_unref(argument);
    return TRUE;
}

class LocalCameraCtl : public ::testing::Test {
protected:
    void SetUp() override
    {
        testbed_ = umockdev_testbed_new();
        if (!umockdev_in_mock_environment())
            GTEST_SKIP() << "needs umockdev-wrapper (the test is registered to run under it)";
    }
    void TearDown() override
    {
        if (handler_ != nullptr)
            g_object_unref(handler_);
        if (testbed_ != nullptr)
            g_object_unref(testbed_);
    }

    // The camera as udev sees it: the USB device with its descriptors, its video-control
    // interface 0 and the video node (a character device 81:7) under it.
    void AddDevice(const char* vendor, const char* product, bool answer)
    {
        std::string hex;
        for (std::uint8_t byte : CameraDescriptors()) {
            char digits[3];
            std::snprintf(digits, sizeof digits, "%02X", byte);
            hex += digits;
        }
        const std::string description =
            "P: /devices/usb1/1-1/1-1:1.0/video4linux/video7\nN: video7\n"
            "E: DEVNAME=/dev/video7\nE: MAJOR=81\nE: MINOR=7\nE: SUBSYSTEM=video4linux\nA: dev=81:7\nA: name=uvc\n\n"
            "P: /devices/usb1/1-1/1-1:1.0\nE: DEVTYPE=usb_interface\nE: SUBSYSTEM=usb\nA: bInterfaceNumber=00\n\n"
            "P: /devices/usb1/1-1\nE: DEVTYPE=usb_device\nE: SUBSYSTEM=usb\nA: idVendor=" + std::string(vendor) +
            "\nA: idProduct=" + product + "\nH: descriptors=" + hex + "\n";
        GError* error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_, description.c_str(), &error))
            << (error != nullptr ? error->message : "");
        if (answer) {
            handler_ = umockdev_ioctl_base_new();
            g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&HandleIoctl), &camera_);
            ASSERT_TRUE(umockdev_testbed_attach_ioctl(testbed_, "/dev/video7", handler_, &error))
                << (error != nullptr ? error->message : "");
        }
    }

    UMockdevTestbed* testbed_ = nullptr;
    UMockdevIoctlBase* handler_ = nullptr;
    FakeCamera camera_;
};

ProgramResult Ctl(const std::vector<std::string>& arguments)
{
    return RunProgram(VEXO_CTL_PATH, arguments);
}

TEST_F(LocalCameraCtl, GetAndSetGoThroughTheExtensionUnit)
{
    AddDevice("7a3e", "1004", true);
    const auto get = Ctl({"get", "/dev/video7", ".system.rtp.frequency"});
    EXPECT_EQ(get.exitStatus, 0) << get.error;
    EXPECT_EQ(get.output, "1\n");
    const auto set = Ctl({"set", "/dev/video7", ".image.state.freeze.set", "byte", "1"});
    EXPECT_EQ(set.exitStatus, 0) << set.error;
    const auto refused = Ctl({"get", "/dev/video7", ".no.such.resource"});
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_NE(refused.error.find("/dev/video7: camera error 5"), std::string::npos) << refused.error;
    std::lock_guard hold(camera_.lock);
    EXPECT_EQ(camera_.writes, 3);
    EXPECT_EQ(camera_.wrongUnit, 0);
}

TEST_F(LocalCameraCtl, TwoProgramsAtOnceEachGetTheirOwnAnswer)
{
    AddDevice("7a3e", "1004", true);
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
    AddDevice("046d", "0825", false);
    const auto get = Ctl({"get", "/dev/video7", ".system.rtp.frequency"});
    EXPECT_EQ(get.exitStatus, 3);
    EXPECT_NE(get.error.find("/dev/video7: not a VEXO camera (USB 046d:0825)"), std::string::npos) << get.error;
}

}  // namespace
