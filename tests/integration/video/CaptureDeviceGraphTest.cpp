// Local capture devices in the graphs: a device that sends MJPEG plays (decoded before the
// converter) and records; a device whose node cannot be opened tells why instead of building.

#include "CVMR_Capture.h"
#include "OffscreenApplication.h"
#include "QtWaitFor.h"
#include "RecordedFile.h"
#include "RecordingFrameServices.h"
#include "TestPatternCamera.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace {

constexpr const char* kPath = "usb#vid_046d&pid_0825#1#video4";

class CaptureDeviceGraph : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OffscreenApplication(); }
    void TearDown() override { capture.TearDown(); }

    RecordingFrameServices frame;
    BlindView view;
    CVMR_Capture capture{frame};
    // The message boxes the capture asked for (it shows none itself), as the window shows them.
    std::vector<std::string>& Boxes()
    {
        for (std::string& text : capture.TakeMessages())
            frame.messages.push_back(std::move(text));
        return frame.messages;
    }
};

TEST_F(CaptureDeviceGraph, MjpegDevicePlaysDecoded)
{
    capture.SetCaptureDeviceLister([] { return OneJpegTestPatternCamera("USB MJPEG camera", kPath); });
    capture.BuildPreviewGraph(kPath, &view, 1);
    ASSERT_EQ(capture.state(), CVMR_Capture::Running) << capture.LastMessage();
    EXPECT_EQ(capture.CurrentSubtype(), MediaSubtype::FromFourCC("MJPG"));
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 3; })) << "no decoded frames";
    EXPECT_EQ(capture.VideoWidth(), 640);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_FALSE(capture.GetCurrentImage().isNull());
}

TEST_F(CaptureDeviceGraph, MjpegDeviceRecordsAReadableFile)
{
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vexo-mjpeg-" + std::to_string(getpid()) + ".avi");
    capture.SetCaptureDeviceLister([] { return OneJpegTestPatternCamera("USB MJPEG camera", kPath); });
    capture.BuildCaptureGraph(kPath, &view, 0, file.string());
    ASSERT_EQ(capture.state(), CVMR_Capture::Built) << capture.LastMessage();
    ASSERT_TRUE(capture.StartStream());
    ASSERT_TRUE(WaitFor([&] { return capture.FramesArrived() >= 10; }));
    capture.TearDown();
    const FileContents contents = ReadBack(file.string());
    std::filesystem::remove(file);
    EXPECT_TRUE(contents.complete);
    EXPECT_GE(contents.frames, 5);
}

TEST_F(CaptureDeviceGraph, BusyErrorOfTheGraphNamesTheOtherProgram)
{
    capture.SetCaptureDeviceLister([] { return OneTestPatternCamera("VEXO test camera", kPath); });
    capture.BuildPreviewGraph(kPath, &view, -1);
    ASSERT_EQ(capture.state(), CVMR_Capture::Running) << capture.LastMessage();
    // The producer reports what v4l2src reports when another program streams from the node.
    GstElement* producer = nullptr;
    GstIterator* sources = gst_bin_iterate_sources(GST_BIN(capture.Graph()));
    GValue item = G_VALUE_INIT;
    if (gst_iterator_next(sources, &item) == GST_ITERATOR_OK)
        producer = GST_ELEMENT(g_value_get_object(&item));
    ASSERT_NE(producer, nullptr);
    GError* busy = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_BUSY, "Device '/dev/video4' is busy");
    gst_element_post_message(producer, gst_message_new_error(GST_OBJECT(producer), busy, "streaming"));
    g_error_free(busy);
    g_value_unset(&item);
    gst_iterator_free(sources);

    ASSERT_TRUE(WaitFor([&] { return !Boxes().empty(); }));
    EXPECT_NE(Boxes()[0].find("in use by another program"), std::string::npos) << Boxes()[0];
    EXPECT_NE(capture.state(), CVMR_Capture::Running);
}

TEST_F(CaptureDeviceGraph, NodeThatCannotBeOpenedIsNamedInsteadOfBuilt)
{
    // A node that exists but is no device: opening it for writing as the test's user fails for
    // want of permission unless the test runs as root, where the open succeeds and v4l2src fails.
    const std::filesystem::path node =
        std::filesystem::temp_directory_path() / ("vexo-node-" + std::to_string(getpid()));
    { std::FILE* made = std::fopen(node.c_str(), "w"); ASSERT_NE(made, nullptr); std::fclose(made); }
    std::filesystem::permissions(node, std::filesystem::perms::owner_read);
    capture.SetCaptureDeviceLister([&] {
        CaptureDeviceEntry device;
        device.friendlyName = "Locked camera";
        device.devicePath = kPath;
        device.node = node.string();
        return std::vector<CaptureDeviceEntry>{device};
    });
    capture.BuildPreviewGraph(kPath, &view, -1);
    std::filesystem::remove(node);
    EXPECT_NE(capture.state(), CVMR_Capture::Running);
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens any file: this case runs again as an ordinary user "
                        "(video_capture_device_permission_as_user)";
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("\"video\" group"), std::string::npos) << Boxes()[0];
}

}  // namespace
