/*
 * Checks how a USB camera's units are listed from its raw descriptor bytes and found again through
 * a sysfs tree. Small builders assemble descriptors whose length bytes are filled in for them, and
 * these are joined into one camera configuration. The parser tests walk that configuration and
 * damaged variants of it. The last test writes the same bytes into a temporary folder laid out
 * like sysfs, opens the topology by device name and searches it for the extension unit.
 */
#include "CVMR_Capture.h"
#include "UvcTopology.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The length byte is written last, once the size is known. A given length pads with zeros but
// never shortens: type 0x24, body {2, 1} and length 18 give 18, 0x24, 2, 1 and fourteen zeros. The
// total must fit in one byte.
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

Bytes Interface(std::uint8_t number, std::uint8_t subclass)
{
    // Class 0x0E is video; subclass 1 is its control interface and 2 its streaming interface.
    return Descriptor(0x04, {number, 0, 0, 0x0E, subclass, 0, 0});
}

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
    // The configuration's total length is left at zero, so the walk has to go by each descriptor's
    // own length and the size of the buffer.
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
    // Nodes come in descriptor order, not by id: unit 4 stands before terminal 3. The control
    // header, subtype 1, is left out.
    EXPECT_EQ(Pairs(ParseUvcNodes(CameraDescriptors())),
              (std::vector<std::pair<int, int>>{{2, 1}, {5, 2}, {6, 4}, {3, 3}}));
}

TEST(UvcTopology, MalformedDescriptorsEndTheWalk)
{
    const Bytes good = Join({Interface(0, 1), ClassSpecific(0x02, 1, 18)});
    struct Case {
        const char* name;
        Bytes bytes;
        std::size_t nodes;
    };
    // Nodes found before the damage are kept, hence the 1s. A zero length would never move the
    // walk on, a length of 40 would run past the buffer, and a three-byte class-specific
    // descriptor has no id to read.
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

TEST(UvcTopology, FindsTheExtensionUnitOfADeviceThroughSysfs)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("uvc-topology-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path usbDevice = root / "devices/usb1/1-1";
    fs::create_directories(usbDevice / "1-1:1.0");
    fs::create_directories(root / "class/video4linux/video7");
    // As in sysfs, the video node links to the interface's folder while the descriptors file lies
    // one level up, in the device's folder.
    fs::create_directory_symlink(usbDevice / "1-1:1.0", root / "class/video4linux/video7/device");
    {
        const Bytes bytes = CameraDescriptors();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the topology is opened.
        std::ofstream(usbDevice / "descriptors", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    auto topology = OpenUvcTopology("usb#vid_7a3e&pid_1004#0815#video7", root.string());
    ASSERT_NE(topology, nullptr);
    // Starting from 99 shows that the search wrote the result. It is the node's position in the
    // list, not its unit id, which is 4.
    std::uint32_t node = 99;
    ASSERT_TRUE(CVMR_Capture::FindNodeOfType(*topology, kNodeTypeDevSpecific, node));
    EXPECT_EQ(node, 2u);  // the third node: input terminal, processing unit, extension unit

    EXPECT_EQ(OpenUvcTopology("usb#vid_7a3e&pid_1004#0815#video8", root.string()), nullptr);
    // The part after the last # becomes a folder name, so one that would climb out of the class
    // folder must give no topology.
    EXPECT_EQ(OpenUvcTopology("usb#x#y#..", root.string()), nullptr);
    fs::remove_all(root);
}

}  // namespace
