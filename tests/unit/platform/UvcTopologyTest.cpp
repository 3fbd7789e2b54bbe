// The units of USB video functions: parsed from raw descriptors, and found through libudev for
// a capture device path or a device node over a fake sysfs (umockdev; the test runs under
// umockdev-wrapper).
#include "UvcTopology.h"
#include "UmockdevFixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts a zero in the length byte first and fills it in once the size is known. A length above the
// body's size pads with zeros; a smaller one changes nothing. Type 0x24 with body {2, 1} and
// length 18 starts as 4 bytes, grows to 18, and byte 0 becomes 18. Sizes must stay below 256 to
// fit that byte.
Bytes Descriptor(std::uint8_t type, std::initializer_list<std::uint8_t> body, std::size_t length = 0)
{
    Bytes bytes{0, type};
    for (std::uint8_t byte : body)
        bytes.push_back(byte);
    if (length > bytes.size())
        bytes.resize(length, 0);
    bytes[0] = static_cast<std::uint8_t>(bytes.size());
    return bytes;
}

// Class 0x0E is USB video; subclass 1 is its control interface and 2 its streaming interface. The
// alternate setting and endpoint count stay 0, and the nine bytes are the standard size of an
// interface descriptor.
Bytes Interface(std::uint8_t number, std::uint8_t subclass)
{
    return Descriptor(0x04, {number, 0, 0, 0x0E, subclass, 0, 0});
}

// Everything after the id is zero padding, so a test can rely on the subtype, the id and the
// length of such a descriptor, but on none of its other fields.
Bytes ClassSpecific(std::uint8_t subtype, std::uint8_t id, std::size_t length)
{
    return Descriptor(0x24, {subtype, id}, length);
}

Bytes Join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A camera's configuration: control interface with input terminal 1, processing unit 2,
// extension unit 4, output terminal 3; then a streaming interface whose class-specific
// descriptors are no units.
Bytes CameraDescriptors()
{
    // The configuration's total length field is left 0, yet the tests expect four units from these
    // bytes, so the walk has to be bounded by the buffer and not by that field.
    return Join({Descriptor(0x02, {0, 0, 2, 1, 0, 0x80, 250}),  // configuration
                 Descriptor(0x0B, {0, 2, 0x0E, 3, 0, 0}),      // interface association
                 Interface(0, 1),
                 ClassSpecific(0x01, 0x10, 13),  // header
                 ClassSpecific(0x02, 1, 18),
                 ClassSpecific(0x05, 2, 11),
                 ClassSpecific(0x06, 4, 27),
                 ClassSpecific(0x03, 3, 9),
                 Descriptor(0x05, {0x83, 3, 16, 0, 8}),  // interrupt endpoint
                 Interface(1, 2),
                 ClassSpecific(0x01, 1, 14),  // streaming input header: subtype 1 again
                 ClassSpecific(0x06, 9, 27)});  // a format descriptor sharing subtype 6
}

std::vector<std::pair<int, int>> Pairs(const std::vector<UvcNode>& nodes)
{
    std::vector<std::pair<int, int>> pairs;
    for (const UvcNode& node : nodes)
        pairs.emplace_back(node.subtype, node.id);
    return pairs;
}

TEST(UvcTopology, ListsTheUnitsOfTheVideoControlInterfaceOnly)
{
    // The order is that of the descriptors, not of the ids: terminal 3 comes last, after unit 4.
    // The control header (subtype 1) is not a unit, and the streaming descriptor with subtype 6
    // and id 9 must not show up as a second extension unit.
    EXPECT_EQ(Pairs(ParseUvcNodes(CameraDescriptors())),
              (std::vector<std::pair<int, int>>{{2, 1}, {5, 2}, {6, 4}, {3, 3}}));
}

TEST(UvcTopology, MalformedDescriptorsEndTheWalk)
{
    // One valid unit precedes most of the broken tails, so a count of 1 shows both that the bad
    // descriptor was dropped and that the units read before it were kept.
    const Bytes good = Join({Interface(0, 1), ClassSpecific(0x02, 1, 18)});
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t nodes;
    };
    // A zero length would never advance the walk. The length 40 claims more than the 4 bytes left,
    // and the length 3 leaves no room for an id. In the case without a video interface the
    // subclass is 1 as well, but the class is 0x03, so the unit-like descriptor after it doesn't
    // count.
    const Case cases[] = {
        {"empty", {}, 0},
        {"zero length", Join({good, Bytes{0, 0x24, 0x06, 4}}), 1},
        {"length past the end", Join({good, Bytes{40, 0x24, 0x06, 4}}), 1},
        {"one byte left", Join({good, Bytes{9}}), 1},
        {"no video interface", Join({Descriptor(0x04, {0, 0, 0, 0x03, 1, 0, 0}), ClassSpecific(0x06, 4, 27)}), 0},
        {"short class-specific descriptor", Join({good, Bytes{3, 0x24, 0x06}}), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseUvcNodes(c.bytes).size(), c.nodes) << c.name;
}

TEST(UvcTopology, TheControlInterfaceOfTheNodeIsChosenByNumber)
{
    // Two video functions in one device: control interfaces 0 and 2, each with its own units.
    const Bytes two = Join({Interface(0, 1), ClassSpecific(0x06, 4, 27), Interface(1, 2),
                            Interface(2, 1), ClassSpecific(0x02, 7, 18), ClassSpecific(0x06, 9, 27)});
    // Without a number the first control interface alone is taken, not the units of both functions
    // together. A number that no control interface has, such as 5, gives an empty list and doesn't
    // fall back to the first.
    EXPECT_EQ(Pairs(ParseUvcNodes(two)), (std::vector<std::pair<int, int>>{{6, 4}}));
    EXPECT_EQ(Pairs(ParseUvcNodes(two, 0)), (std::vector<std::pair<int, int>>{{6, 4}}));
    EXPECT_EQ(Pairs(ParseUvcNodes(two, 2)), (std::vector<std::pair<int, int>>{{2, 7}, {6, 9}}));
    EXPECT_TRUE(ParseUvcNodes(two, 5).empty());
}

class FakeUsbVideo : public UmockdevFixture {
protected:
    // A USB device with its descriptors, control interface 0 and a video4linux node under it.
    void AddCamera(const char* busName, const char* node, const Bytes& descriptors)
    {
        // The variable arguments are two lists of name and value pairs, each closed by its own
        // nullptr: first the sysfs attributes, then the udev properties. Leaving out either
        // nullptr would make the call read past its arguments.
        gchar* usb = umockdev_testbed_add_device(testbed_, "usb", busName, nullptr, "idVendor", "7a3e", "idProduct",
                                                 "1004", nullptr, "DEVTYPE", "usb_device", nullptr);
        // The size is passed along because descriptors contain zero bytes and can't be treated as
        // a string.
        umockdev_testbed_set_attribute_binary(testbed_, usb, "descriptors", const_cast<guint8*>(descriptors.data()),
                                              static_cast<gssize>(descriptors.size()));
        const std::string interfaceName = std::string(busName) + ":1.0";
        gchar* interface = umockdev_testbed_add_device(testbed_, "usb", interfaceName.c_str(), usb,
                                                       "bInterfaceNumber", "00", nullptr, "DEVTYPE",
                                                       "usb_interface", nullptr);
        const std::string devNode = std::string("/dev/") + node;
        gchar* video = umockdev_testbed_add_device(testbed_, "video4linux", node, interface, "name", "uvc",
                                                   "dev", "81:7", nullptr, "DEVNAME", devNode.c_str(), "MAJOR", "81",
                                                   "MINOR", "7", nullptr);
        g_free(video);
        g_free(interface);
        g_free(usb);
    }
};

TEST_F(FakeUsbVideo, FindsTheExtensionUnitOfACaptureDevice)
{
    AddCamera("1-1", "video7", CameraDescriptors());
    // The fake device has no serial attribute, and the path with serial 0815 is still expected to
    // open.
    auto topology = OpenUvcTopology("usb#vid_7a3e&pid_1004#0815#video7");
    ASSERT_NE(topology, nullptr);
    EXPECT_EQ(topology->DeviceNode(), "/dev/video7");
    EXPECT_EQ(topology->Function().usbVendor, "7a3e");
    std::uint32_t count = 0;
    ASSERT_TRUE(topology->GetNumNodes(count));
    EXPECT_EQ(count, 4u);
    std::uint32_t type = 0;
    std::uint8_t id = 0;
    // Nodes are addressed by a zero-based index, which differs from the unit id: index 2 is the
    // third unit listed, the extension unit with id 4. With four nodes, index 4 is the first one
    // out of range.
    EXPECT_TRUE(topology->GetNodeType(2, type) && topology->GetNodeId(2, id));
    EXPECT_EQ(type, kNodeTypeDevSpecific);
    EXPECT_EQ(id, 4);  // what a control query addresses
    EXPECT_FALSE(topology->GetNodeType(4, type));

    EXPECT_EQ(OpenUvcTopology("usb#vid_7a3e&pid_1004#0815#video8"), nullptr);
    EXPECT_EQ(OpenUvcTopology("usb#x#y#.."), nullptr);
}

TEST_F(FakeUsbVideo, NodesThatAreNoUsbVideoFunctionSayWhy)
{
    struct Case {
        const char* name;
        const char* node;
        VideoNodeProblem problem;
    };
    const std::string file = ::testing::TempDir() + "/not-a-node";
    ::close(::open(file.c_str(), O_CREAT | O_WRONLY, 0600));
    const Case cases[] = {
        {"nothing there", "/nonexistent/video0", VideoNodeProblem::Missing},
        {"a plain file", file.c_str(), VideoNodeProblem::NotADeviceNode},
        {"a directory", "/tmp", VideoNodeProblem::NotADeviceNode},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a value left by the case before can't satisfy the check.
        VideoNodeProblem problem = VideoNodeProblem::None;
        EXPECT_EQ(OpenUvcTopologyOfNode(c.node, problem), nullptr) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
    }
    ::unlink(file.c_str());
}

}  // namespace
