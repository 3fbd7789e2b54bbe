// The capture-device list read through libudev from a fake sysfs (umockdev). Runs under
// umockdev-wrapper, which redirects /sys and /dev of this process to the test bed.

#include "FirewireCaptureDevices.h"
#include "VideoCaptureDevices.h"
#include "UmockdevFixture.h"
#include "VideoDeviceMonitor.h"

#include <linux/videodev2.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// The device capabilities a UVC driver gives its two nodes: the union of both in capabilities,
// each node's own in device_caps.
constexpr std::uint32_t kUvcCaptureNode = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
// Both nodes carry the streaming flag, so only the capture flag, video or metadata, tells them
// apart.
constexpr std::uint32_t kUvcMetadataNode = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;

// Three sources are asked in turn: the node's own capabilities, then udev's capability string, and
// if neither tells, the node is kept. The name comes before all of them: vbi0 is refused even with
// the video capture flag set.
TEST(IsVideoCaptureNode, TheNodesOwnCapabilitiesThenUdevsThenKept)
{
    struct Case {
        const char* name;
        const char* sysName;
        std::optional<std::uint32_t> deviceCaps;
        const char* udevCapabilities;
        bool listed;
    };
    // An udev string of ":" and an empty one mean different things. The first is a udev record
    // that lists no capability, so the node is dropped; the second means there is no record, so
    // the node is kept.
    const Case cases[] = {
        {"capture node", "video0", kUvcCaptureNode, "", true},
        {"multi-planar capture", "video0", V4L2_CAP_VIDEO_CAPTURE_MPLANE | V4L2_CAP_STREAMING, "", true},
        {"metadata node", "video1", kUvcMetadataNode, "", false},
        {"output only", "video2", V4L2_CAP_VIDEO_OUTPUT, "", false},
        {"the node's answer outweighs udev", "video1", kUvcMetadataNode, ":capture:", false},
        {"unopened, udev says capture", "video0", std::nullopt, ":capture:", true},
        {"unopened, udev says capture and more", "video0", std::nullopt, ":capture:video_output:", true},
        {"unopened, udev metadata node", "video1", std::nullopt, ":", false},
        {"unopened, no udev database: kept", "video1", std::nullopt, "", true},
        {"not a video node", "radio0", std::nullopt, "", false},
        {"not a video node, capture caps", "vbi0", V4L2_CAP_VIDEO_CAPTURE, "", false},
    };
    for (const Case& c : cases) {
        VideoNodeFacts facts;
        facts.sysName = c.sysName;
        facts.deviceCaps = c.deviceCaps;
        facts.udevCapabilities = c.udevCapabilities;
        EXPECT_EQ(IsVideoCaptureNode(facts), c.listed) << c.name;
    }
}

// Answers VIDIOC_QUERYCAP on one node of a test bed as a driver that reports per-node device
// capabilities does; any other request is left to umockdev (refused).
//
// Threading: umockdev calls the handler on a thread of its own; the answer is fixed at birth.
class QueryCapAnswer {
public:
    // The signal handler receives this object's address as its user data, so the object has to
    // stay at the same address and outlive the queries made on its nodes.
    explicit QueryCapAnswer(std::uint32_t deviceCaps) : deviceCaps_(deviceCaps), handler_(umockdev_ioctl_base_new())
    {
        g_signal_connect(handler_, "handle-ioctl", G_CALLBACK(&QueryCapAnswer::Handle), this);
    }
    ~QueryCapAnswer() { g_object_unref(handler_); }
    // A copy would release the same handler a second time, while the signal would still point at
    // the first object.
    QueryCapAnswer(const QueryCapAnswer&) = delete;
    QueryCapAnswer& operator=(const QueryCapAnswer&) = delete;

    // Makes the node openable (an empty device file in the test bed, as umockdev makes for the
    // devices of a recorded description) and answers its queries.
    bool AttachTo(UMockdevTestbed* testbed, const std::string& devNode)
    {
        // The root directory is returned as an allocated string that the caller frees. The device
        // path is appended to it as text, because joining "/dev/video0" with the path operator
        // would discard the root, the second path being absolute.
        gchar* root = umockdev_testbed_get_root_dir(testbed);
        const std::filesystem::path file = std::string(root) + devNode;
        g_free(root);
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream creates the empty file and closes it at once.
        std::ofstream{file};
        GError* failure = nullptr;
        // The reason for a failure is dropped and only the outcome returned, but the error object
        // still has to be freed here.
        const bool attached = umockdev_testbed_attach_ioctl(testbed, devNode.c_str(), handler_, &failure);
        if (failure != nullptr)
            g_error_free(failure);
        return attached;
    }

private:
    // Returning FALSE leaves the request unhandled; TRUE says that it was completed here. A static
    // function is needed because GLib calls it through a plain C pointer, with the object passed
    // in data.
    static gboolean Handle(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data)
    {
        if (umockdev_ioctl_client_get_request(client) != VIDIOC_QUERYCAP)
            return FALSE;
        // The request's argument is a pointer in the client's memory. Resolving it at offset 0,
        // for the size of the structure, gives a local view, and the update further down writes
        // the answer back to the client.
        UMockdevIoctlData* argument =
            umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client), 0, sizeof(v4l2_capability), nullptr);
        if (argument == nullptr)
            return FALSE;
        v4l2_capability capability{};
        std::strcpy(reinterpret_cast<char*>(capability.driver), "uvcvideo");
        capability.device_caps = static_cast<QueryCapAnswer*>(data)->deviceCaps_;
        // The union of both nodes goes here, as it does with a real driver, and
        // V4L2_CAP_DEVICE_CAPS says that device_caps is valid. Code that looked only at this field
        // would take the metadata node for a capture node.
        capability.capabilities = kUvcCaptureNode | kUvcMetadataNode | V4L2_CAP_DEVICE_CAPS;
        umockdev_ioctl_data_update(argument, 0, reinterpret_cast<guint8*>(&capability), sizeof capability);
        // Completes the client's ioctl with result 0 and errno 0. It comes after the update, so
        // that the client finds the structure filled in when its call returns.
        umockdev_ioctl_client_complete(client, 0, 0);
        g_object_unref(argument);
        return TRUE;
    }

    std::uint32_t deviceCaps_;
    // Holds a reference of its own, released in the destructor.
    UMockdevIoctlBase* handler_;
};

// Vendor, product and serial are put in lower case. In the serial, '#' and '&', which separate the
// parts of the path, become '_', as do the space and the newline: "A#B&C D\n" gives "a_b_c_d_". An
// empty serial keeps its place, which leaves two '#' in a row.
TEST(UsbCaptureDevicePath, HasTheFixedShapeInLowerCase)
{
    struct Case {
        const char* vendor;
        const char* product;
        const char* serial;
        const char* sysName;
        const char* path;
    };
    const std::vector<Case> cases = {
        {"7A3E", "1004", "D204000012E5C00", "video0", "usb#vid_7a3e&pid_1004#d204000012e5c00#video0"},
        {"046d", "0825", "", "video2", "usb#vid_046d&pid_0825##video2"},
        {"046d", "0825", "A#B&C D\n", "video2", "usb#vid_046d&pid_0825#a_b_c_d_#video2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UsbCaptureDevicePath(c.vendor, c.product, c.serial, c.sysName), c.path);
}

// A USB device is named by its product string, and by its card name once that string is empty. A
// device that isn't on USB has its bare system name as path, and where no node is given, "/dev/"
// plus the system name serves: "video7" becomes "/dev/video7".
TEST(CaptureDeviceFromFacts, NamesByProductStringElseCardName)
{
    VideoNodeFacts usb{"", "video0", "/dev/video0", "UVC Camera (7a3e:1004)", true, "7a3e", "1004", "0815", "VEXO USB Camera", "", {}};
    VideoCaptureDevice device = CaptureDeviceFromFacts(usb);
    EXPECT_EQ(device.friendlyName, "VEXO USB Camera");
    EXPECT_EQ(device.devicePath, "usb#vid_7a3e&pid_1004#0815#video0");
    EXPECT_EQ(device.node, "/dev/video0");

    usb.usbProductName.clear();
    EXPECT_EQ(CaptureDeviceFromFacts(usb).friendlyName, "UVC Camera (7a3e:1004)");

    const VideoNodeFacts platform{"", "video7", "", "vivid", false, "", "", "", "", "", {}};
    device = CaptureDeviceFromFacts(platform);
    EXPECT_EQ(device.friendlyName, "vivid");
    EXPECT_EQ(device.devicePath, "video7");
    EXPECT_EQ(device.node, "/dev/video7");
}

// The GUID's eight bytes are written in reverse order: 0x005c2e01000004d2 is 00 5C 2E 01 00 00 04
// D2 and becomes D2040000012E5C00. Leading zeros are kept, so a GUID of 0 gives sixteen digits.
// Unlike the USB path, letters keep their case, while '#' and spaces in the names still become
// '_'.
TEST(FirewireCaptureDevicePath, GuidLowestByteFirstNamesAsTheyStand)
{
    struct Case {
        const char* vendor;
        const char* model;
        std::uint64_t guid;
        const char* path;
    };
    const Case cases[] = {
        {"VEXO", "KR910", 0x005c2e01000004d2, "1394#VEXO&KR910#D2040000012E5C00#fw1"},
        {"Vexo Systems", "KR 910#2", 0x0102030405060708, "1394#Vexo_Systems&KR_910_2#0807060504030201#fw1"},
        {"", "", 0, "1394#&#0000000000000000#fw1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirewireCaptureDevicePath(c.vendor, c.model, c.guid, "fw1"), c.path);
}

TEST(FirewireCaptureDeviceFromFacts, CamerasOnlyWithNamesOrIdentifiers)
{
    // The specifier and version of a unit together decide what it is. The first two share the
    // specifier 0x00a02d and differ in version, which separates an IIDC camera from a DV one; the
    // third has another specifier and is no camera.
    const FirewireUnitFacts iidc{0x00a02d, 0x000102, ""};
    const FirewireUnitFacts avc{0x00a02d, 0x010001, ""};
    const FirewireUnitFacts sbp2{0x00609e, 0x010483, ""};
    FirewireNodeFacts camera{"", "fw1", "/dev/fw1", false, 0x005c2e01000004d2, 0x005c2e, "VEXO", 0x910, "KR910", {iidc}};

    std::optional<VideoCaptureDevice> device = FirewireCaptureDeviceFromFacts(camera);
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->friendlyName, "VEXO KR910");
    EXPECT_EQ(device->devicePath, "1394#VEXO&KR910#D2040000012E5C00#fw1");
    EXPECT_EQ(device->node, "/dev/fw1");
    EXPECT_EQ(device->bus, CaptureBus::Iidc1394);
    EXPECT_EQ(device->guid, 0x005c2e01000004d2u);

    // With no vendor name the vendor id takes its place, as six upper-case hexadecimal digits:
    // 0x005c2e gives "005C2E". The camera unit comes second in the list, so a unit of another kind
    // before it must not end the search.
    FirewireNodeFacts unnamed = camera;
    unnamed.vendorName.clear();
    unnamed.modelName.clear();
    unnamed.units = {sbp2, {0x00a02d, 0x000101, "KR900"}};  // the unit's model name serves
    device = FirewireCaptureDeviceFromFacts(unnamed);
    ASSERT_TRUE(device.has_value());
    EXPECT_EQ(device->friendlyName, "005C2E KR900");

    FirewireNodeFacts camcorder = camera;
    camcorder.units = {avc};
    EXPECT_EQ(FirewireCaptureDeviceFromFacts(camcorder)->bus, CaptureBus::Dv1394);

    FirewireNodeFacts disk = camera;
    disk.units = {sbp2};
    EXPECT_FALSE(FirewireCaptureDeviceFromFacts(disk).has_value());
    // This node still has the camera unit, so the local flag alone must be enough to refuse it.
    FirewireNodeFacts controller = camera;
    controller.isLocal = true;
    EXPECT_FALSE(FirewireCaptureDeviceFromFacts(controller).has_value());
}

// Units are named after their node with a dot and a number, as in "fw1.0", so digits up to the end
// of the name are required, and at least one of them.
TEST(IsFirewireNodeName, NodesNotUnits)
{
    EXPECT_TRUE(IsFirewireNodeName("fw0"));
    EXPECT_TRUE(IsFirewireNodeName("fw12"));
    EXPECT_FALSE(IsFirewireNodeName("fw1.0"));
    EXPECT_FALSE(IsFirewireNodeName("fw"));
    EXPECT_FALSE(IsFirewireNodeName("video0"));
}

// Builds small device trees in the test bed for the tests below. The helpers return an empty
// string when a device couldn't be added, which the tests assert against before they go on.
class FakeSysfs : public UmockdevFixture {
protected:
    // A USB device with one interface and one video4linux node under it; returns the node's path.
    std::string AddUsbCamera(const char* busName, const char* vendor, const char* product, const char* serial,
                             const char* productName, const char* node, const char* cardName)
    {
        // The first nullptr ends the sysfs attributes and the second ends the udev properties. An
        // empty serial or product still creates the attribute, with empty contents.
        gchar* usb = umockdev_testbed_add_device(testbed_, "usb", busName, nullptr, "idVendor", vendor, "idProduct",
                                                 product, "serial", serial, "product", productName, nullptr,
                                                 "DEVTYPE", "usb_device", nullptr);
        const std::string interfaceName = std::string(busName) + ":1.0";
        // The interface has to exist between the device and the video node, since the USB
        // attributes are found on an ancestor of the node and not on the node itself.
        gchar* interface = umockdev_testbed_add_device(testbed_, "usb", interfaceName.c_str(), usb, "bInterfaceClass",
                                                       "0e", nullptr, "DEVTYPE", "usb_interface", nullptr);
        const std::string devNode = std::string("/dev/") + node;
        gchar* video = umockdev_testbed_add_device(testbed_, "video4linux", node, interface, "name", cardName,
                                                   nullptr, "DEVNAME", devNode.c_str(), nullptr);
        std::string path = video != nullptr ? video : "";
        g_free(video);
        g_free(interface);
        g_free(usb);
        return path;
    }

    // A node of the IEEE-1394 bus and, when unitVersion is given, one unit under it (the unit is
    // announced after the node, as the kernel does); returns the node's path.
    std::string AddFirewireNode(const char* node, const char* guid, const char* vendorName, const char* modelName,
                                const char* isLocal, const char* unitVersion)
    {
        const std::string devNode = std::string("/dev/") + node;
        // The vendor and model ids are the same for every node, whatever names are passed, so a
        // disk made here differs from a camera in its names, its GUID and its missing unit.
        gchar* added = umockdev_testbed_add_device(testbed_, "firewire", node, nullptr, "guid", guid, "vendor",
                                                   "0x005c2e", "vendor_name", vendorName, "model", "0x000910",
                                                   "model_name", modelName, "is_local", isLocal, nullptr, "DEVNAME",
                                                   devNode.c_str(), nullptr);
        std::string path = added != nullptr ? added : "";
        // The unit needs the node's path as its parent, so it is skipped if the node couldn't be
        // added.
        if (added != nullptr && unitVersion != nullptr) {
            const std::string unitName = std::string(node) + ".0";
            // The second nullptr closes an empty property list. It has to be there even though the
            // unit has no properties.
            gchar* unit = umockdev_testbed_add_device(testbed_, "firewire", unitName.c_str(), added, "specifier_id",
                                                      "0x00a02d", "version", unitVersion, nullptr, nullptr);
            unitPaths_.push_back(unit != nullptr ? unit : "");
            g_free(unit);
        }
        g_free(added);
        return path;
    }

    // One more video4linux node under the interface of the USB camera added as busName (a UVC
    // camera's metadata node sits beside its capture node); udevCapabilities, when not empty,
    // is the node's ID_V4L_CAPABILITIES as the udev database gives it.
    std::string AddNodeBeside(const char* busName, const char* node, const char* cardName,
                              const char* udevCapabilities)
    {
        // The path is put together by hand, following the layout in which umockdev places a device
        // without a parent under /sys/devices and a child beneath its parent: "1-1" gives
        // "/sys/devices/1-1/1-1:1.0". The camera must have been added under the same busName
        // first.
        const std::string interface = std::string("/sys/devices/") + busName + "/" + busName + ":1.0";
        const std::string devNode = std::string("/dev/") + node;
        // Two separate calls, because a variable argument list can't leave out one pair at run
        // time. An empty string therefore means that the property is absent, not that it is set to
        // nothing.
        gchar* video = *udevCapabilities != '\0'
                           ? umockdev_testbed_add_device(testbed_, "video4linux", node, interface.c_str(), "name",
                                                         cardName, nullptr, "DEVNAME", devNode.c_str(),
                                                         "ID_V4L_CAPABILITIES", udevCapabilities, nullptr)
                           : umockdev_testbed_add_device(testbed_, "video4linux", node, interface.c_str(), "name",
                                                         cardName, nullptr, "DEVNAME", devNode.c_str(), nullptr);
        std::string path = video != nullptr ? video : "";
        g_free(video);
        return path;
    }

    // The path of each unit in the order added, for tests that announce a unit's removal apart
    // from its node's. A unit that couldn't be added leaves an empty string.
    std::vector<std::string> unitPaths_;
};

// A UVC camera on a current kernel has a capture node and a metadata node: one device, the
// capture node. Nodes that cannot be asked are judged by udev, and kept where udev cannot tell.
TEST_F(FakeSysfs, ListsOneDevicePerUvcCameraItsCaptureNode)
{
    ASSERT_FALSE(AddUsbCamera("1-1", "7a3e", "1004", "0815", "VEXO USB Camera", "video0", "VEXO").empty());
    ASSERT_FALSE(AddNodeBeside("1-1", "video1", "VEXO", "").empty());
    // Both answers live until the end of the test body, past the listing and the direct query, and
    // are gone before TearDown releases the test bed.
    QueryCapAnswer captureNode(kUvcCaptureNode);
    QueryCapAnswer metadataNode(kUvcMetadataNode);
    ASSERT_TRUE(captureNode.AttachTo(testbed_, "/dev/video0"));
    ASSERT_TRUE(metadataNode.AttachTo(testbed_, "/dev/video1"));
    // Nodes that take no query: the udev database decides.
    ASSERT_FALSE(AddUsbCamera("1-2", "046d", "0825", "", "", "video2", "C270 HD WEBCAM").empty());
    ASSERT_FALSE(AddNodeBeside("1-2", "video3", "C270 HD WEBCAM", ":").empty());
    ASSERT_FALSE(AddNodeBeside("1-2", "video5", "C270 HD WEBCAM", ":capture:").empty());
    // Neither the node nor udev tells: listed, so that playing it tells why it fails.
    ASSERT_FALSE(AddUsbCamera("1-3", "046d", "0826", "", "", "video4", "Unknown").empty());

    std::vector<std::string> nodes;
    for (const VideoCaptureDevice& device : ListVideoCaptureDevices())
        nodes.push_back(device.node);
    // Four of six nodes remain. The node's own answer drops video1 and the udev string ":" drops
    // video3; video5 is kept by ":capture:", while video2 and video4 are kept for want of any
    // answer. The order is by number, although video4 was added last.
    EXPECT_EQ(nodes, (std::vector<std::string>{"/dev/video0", "/dev/video2", "/dev/video4", "/dev/video5"}));
    // The value must be the node's own device_caps. The union field would carry the video capture
    // flag too and fail this comparison.
    EXPECT_EQ(QueryVideoDeviceCaps("/dev/video1"), std::optional<std::uint32_t>(kUvcMetadataNode));
}

// The camera with the higher node number is added first, so the result also shows that the list
// doesn't follow the order of adding. Vendor and serial go in as upper case and must come out of
// the path in lower case.
TEST_F(FakeSysfs, ListsUsbCamerasWithNamesAndPaths)
{
    ASSERT_FALSE(AddUsbCamera("1-1", "7A3E", "1004", "D204000012E5C00", "VEXO USB Camera", "video2",
                              "UVC Camera (7a3e:1004)")
                     .empty());
    ASSERT_FALSE(AddUsbCamera("1-2", "046d", "0825", "", "", "video0", "C270 HD WEBCAM").empty());

    const std::vector<VideoCaptureDevice> devices = ListVideoCaptureDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].friendlyName, "C270 HD WEBCAM");  // no product string: the card name
    EXPECT_EQ(devices[0].devicePath, "usb#vid_046d&pid_0825##video0");
    EXPECT_EQ(devices[0].node, "/dev/video0");
    EXPECT_EQ(devices[1].friendlyName, "VEXO USB Camera");
    EXPECT_EQ(devices[1].devicePath, "usb#vid_7a3e&pid_1004#d204000012e5c00#video2");
    EXPECT_EQ(devices[1].node, "/dev/video2");
}

TEST_F(FakeSysfs, ListsOnlyCaptureNodesInNumericOrder)
{
    // Added with video10 first, and compared as text "video10" would also sort before "video2", so
    // only a numeric order passes. The node name doubles as bus name to keep the two USB devices
    // apart.
    for (const char* node : {"video10", "video2"})
        ASSERT_FALSE(AddUsbCamera(node, "7a3e", "1004", "1", "VEXO", node, "uvc").empty());
    gchar* radio = umockdev_testbed_add_device(testbed_, "video4linux", "radio0", nullptr, "name", "FM", nullptr,
                                               "DEVNAME", "/dev/radio0", nullptr);
    g_free(radio);
    // No parent, so no USB device is found above it: its path is the bare system name and its
    // friendly name the card name.
    gchar* platform = umockdev_testbed_add_device(testbed_, "video4linux", "video5", nullptr, "name", "vivid",
                                                  nullptr, "DEVNAME", "/dev/video5", nullptr);
    g_free(platform);

    const std::vector<VideoCaptureDevice> devices = ListVideoCaptureDevices();
    ASSERT_EQ(devices.size(), 3u);
    EXPECT_EQ(devices[0].node, "/dev/video2");
    EXPECT_EQ(devices[1].node, "/dev/video5");
    EXPECT_EQ(devices[1].devicePath, "video5");
    EXPECT_EQ(devices[1].friendlyName, "vivid");
    EXPECT_EQ(devices[2].node, "/dev/video10");
}

// The FireWire nodes are added before the video node but listed after it. Of the three, fw0 is
// refused as the local controller and fw1 because it has no unit, which leaves fw2. Its attributes
// are text such as "0x005c2e01000004d2", which has to arrive as the numeric GUID.
TEST_F(FakeSysfs, ListsFirewireCamerasAfterVideoNodes)
{
    ASSERT_FALSE(AddFirewireNode("fw0", "0x0011060000001234", "Linux Firewire", "Controller", "1", nullptr).empty());
    ASSERT_FALSE(AddFirewireNode("fw2", "0x005c2e01000004d2", "VEXO", "KR910", "0", "0x000102").empty());
    ASSERT_FALSE(AddFirewireNode("fw1", "0x0080880300001111", "Maxtor", "Disk", "0", nullptr).empty());
    ASSERT_FALSE(AddUsbCamera("1-2", "046d", "0825", "", "", "video0", "C270 HD WEBCAM").empty());

    const std::vector<VideoCaptureDevice> devices = ListVideoCaptureDevices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].node, "/dev/video0");
    EXPECT_EQ(devices[1].friendlyName, "VEXO KR910");
    EXPECT_EQ(devices[1].devicePath, "1394#VEXO&KR910#D2040000012E5C00#fw2");
    EXPECT_EQ(devices[1].node, "/dev/fw2");
    EXPECT_EQ(devices[1].bus, CaptureBus::Iidc1394);
    EXPECT_EQ(devices[1].guid, 0x005c2e01000004d2u);
}

TEST_F(FakeSysfs, EmptyWithoutVideoDevices)
{
    EXPECT_TRUE(ListVideoCaptureDevices().empty());
}

// The next capture-node event within two seconds, or none.
std::optional<VideoDeviceMonitor::Event> NextEvent(VideoDeviceMonitor& monitor)
{
    // Twenty waits of 100 ms make the two seconds. A message can be readable and still yield no
    // event, when the monitor has nothing to report for it; the loop then goes on to the next one.
    // A test that expects no event normally waits out the whole time.
    for (int attempt = 0; attempt < 20; ++attempt) {
        pollfd ready{monitor.fd(), POLLIN, 0};
        if (poll(&ready, 1, 100) > 0)
            if (auto event = monitor.Receive())
                return event;
    }
    return std::nullopt;
}

TEST_F(FakeSysfs, MonitorReportsArrivalAndRemovalWithTheArrivalPath)
{
    // Added before the monitor opens, so it must not be reported as an arrival: the first event
    // below has to be the second camera's.
    const std::string present = AddUsbCamera("1-1", "046d", "0825", "", "", "video0", "C270 HD WEBCAM");
    std::unique_ptr<VideoDeviceMonitor> monitor = VideoDeviceMonitor::Open();
    ASSERT_NE(monitor, nullptr);

    // The test bed announces a device it adds.
    const std::string arriving =
        AddUsbCamera("1-2", "7a3e", "1004", "0815", "VEXO USB Camera", "video2", "UVC Camera (7a3e:1004)");
    auto event = NextEvent(*monitor);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->change, VideoDeviceMonitor::Change::Arrival);
    EXPECT_EQ(event->device.friendlyName, "VEXO USB Camera");
    EXPECT_EQ(event->device.devicePath, "usb#vid_7a3e&pid_1004#0815#video2");

    // Removal: the USB attributes are gone with the device, the path is the one it arrived with.
    umockdev_testbed_uevent(testbed_, arriving.c_str(), "remove");
    // The removal is announced while the entry still stands, and the entry is taken away before
    // the monitor reads the message. The path expected below holds vendor, product and serial,
    // which can then come only from what the monitor kept since the arrival.
    umockdev_testbed_remove_device(testbed_, arriving.c_str());
    event = NextEvent(*monitor);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->change, VideoDeviceMonitor::Change::Removal);
    EXPECT_EQ(event->device.devicePath, "usb#vid_7a3e&pid_1004#0815#video2");

    // A device present when the monitor opened is known too.
    umockdev_testbed_uevent(testbed_, present.c_str(), "remove");
    // This camera never had an arrival event, so its path and name must have been recorded when
    // the monitor opened.
    event = NextEvent(*monitor);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->change, VideoDeviceMonitor::Change::Removal);
    EXPECT_EQ(event->device.devicePath, "usb#vid_046d&pid_0825##video0");
    EXPECT_EQ(event->device.friendlyName, "C270 HD WEBCAM");

    // A node removed twice, or never seen, is not reported.
    umockdev_testbed_uevent(testbed_, present.c_str(), "remove");
    // The same removal is announced again. The first one must have made the monitor forget the
    // node, or it would be reported twice.
    EXPECT_FALSE(NextEvent(*monitor).has_value());
}

}  // namespace

namespace {

// A FireWire camera is announced in two steps, node and unit, and each step sends its own message.
// The test checks that the pair makes one arrival and one removal, whichever message triggers the
// report.
TEST_F(FakeSysfs, MonitorReportsAFirewireCameraOnceWithItsUnitAndItsRemoval)
{
    std::unique_ptr<VideoDeviceMonitor> monitor = VideoDeviceMonitor::Open();
    ASSERT_NE(monitor, nullptr);

    const std::string node = AddFirewireNode("fw1", "0x005c2e01000004d2", "VEXO", "KR910", "0", "0x000102");
    // Makes sure that the unit was recorded, since its path is used by index further down.
    ASSERT_EQ(unitPaths_.size(), 1u);
    auto event = NextEvent(*monitor);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->change, VideoDeviceMonitor::Change::Arrival);
    EXPECT_EQ(event->device.devicePath, "1394#VEXO&KR910#D2040000012E5C00#fw1");
    EXPECT_EQ(event->device.friendlyName, "VEXO KR910");
    EXPECT_FALSE(NextEvent(*monitor).has_value()) << "node and unit make one arrival";

    // The unit goes first, then the node: one removal, with the arrival's path.
    umockdev_testbed_uevent(testbed_, unitPaths_[0].c_str(), "remove");
    // Losing the unit is enough to report the camera as removed, even though its node is still
    // there. The node's own removal afterwards must then find nothing left to report.
    event = NextEvent(*monitor);
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->change, VideoDeviceMonitor::Change::Removal);
    EXPECT_EQ(event->device.devicePath, "1394#VEXO&KR910#D2040000012E5C00#fw1");
    umockdev_testbed_uevent(testbed_, node.c_str(), "remove");
    EXPECT_FALSE(NextEvent(*monitor).has_value());

    // A node without camera units (a disk) is not reported.
    AddFirewireNode("fw3", "0x0080880300001111", "Maxtor", "Disk", "0", nullptr);
    // With no unit version given, only the node is announced. Waiting out the full time also shows
    // that no late event from the camera's removal is still queued.
    EXPECT_FALSE(NextEvent(*monitor).has_value());
}

}  // namespace
