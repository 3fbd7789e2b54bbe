/*
 * Checks the naming and labelling rules for the kinds of camera record: generated and shortened
 * host names, entries typed in by address, and scan hits whose text is improved by product reads
 * or a host name lookup. The reads and lookups are passed in as callables, so the tests decide
 * which ones answer. A failed read or lookup leaves the earlier description in place.
 */
#include "DeviceKinds.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using HardwareAddress = std::array<std::uint8_t, 6>;

// A serial contributes its last four characters, digits or not. Otherwise the last two bytes of
// the hardware address are read high byte first as a decimal number padded to four digits: 01 00
// is 256 and gives 0256, while FF FF gives all five digits of 65535.
TEST(GeneratedHostName, FollowsSerialThenAdapterHardwareAddress)
{
    struct Case {
        std::string serial;
        std::optional<HardwareAddress> hardware;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"1234567", std::nullopt, "ROVOV4567"},
        {"123", std::nullopt, "ROVOV123"},
        {"abcd", HardwareAddress{0, 0x5c, 0x2e, 1, 2, 3}, "ROVOVabcd"},  // serial wins
        {"", HardwareAddress{0, 0x5c, 0x2e, 1, 0x00, 0x07}, "ROVOV0007"},
        {"", HardwareAddress{0, 0x5c, 0x2e, 1, 0xFF, 0xFF}, "ROVOV65535"},
        {"", HardwareAddress{0, 0x5c, 0x2e, 1, 0x01, 0x00}, "ROVOV0256"},
        {"", std::nullopt, ""},  // capture device without serial: no name
    };
    for (const Case& c : cases)
        EXPECT_EQ(GeneratedHostName(c.serial, c.hardware), c.expected) << c.serial;
}

// A dot in first position is not a cut point, as cutting there would leave an empty name.
TEST(ShortHostName, CutsAtTheFirstDotUnlessItLeads)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cam7.lab.example", "cam7"},
        {"cam7", "cam7"},
        {".hidden.local", ".hidden.local"},
        {"cam.", "cam"},
    };
    for (const auto& [host, expected] : cases)
        EXPECT_EQ(ShortHostName(host), expected) << host;
}

TEST(ManualEntry, IsIrCameraAtTheDottedAddress)
{
    // The number holds the first octet in its highest byte: 0xC0A80005 is C0.A8.00.05, or
    // 192.168.0.5. Zero and all ones are accepted like other addresses.
    const struct {
        std::uint32_t address;
        const char* label;
    } cases[] = {
        {0, "IR Camera (0.0.0.0)"},
        {0xC0A80005, "IR Camera (192.168.0.5)"},
        {0xFFFFFFFF, "IR Camera (255.255.255.255)"},
    };
    for (const auto& c : cases) {
        auto device = MakeManualEntry(c.address);
        EXPECT_EQ(device->description, c.label);
        EXPECT_EQ(device->name, "IR Camera");
        EXPECT_EQ(device->useFrameHeader, 1);
        EXPECT_FALSE(device->isLocal);
        EXPECT_EQ(device->interfaceIndex, 0u);
    }
}

// Rule P with a camera that answers some reads: the serial is read only after the name answered.
TEST(ProductText, ReadsTheSerialOnlyAfterTheName)
{
    struct Case {
        std::map<std::string, std::string> answers;
        std::optional<std::string> productText;
        std::string description;
        std::string label;
        std::vector<std::string> reads;
    };
    // In the last row the camera could answer the serial, but it is never asked because the name
    // read failed. The record then keeps its default description, and the label uses the scan name
    // CAM.
    const std::vector<Case> cases = {
        {{{kProductNamePath, "X"}, {kProductSerialPath, "123"}},
         "X (123)", "X (123)", "X (123) (10.0.0.7)", {kProductNamePath, kProductSerialPath}},
        {{{kProductNamePath, "X"}}, "X", "X", "X (10.0.0.7)", {kProductNamePath, kProductSerialPath}},
        {{{kProductSerialPath, "123"}}, std::nullopt, "VEXO Network Camera", "CAM (10.0.0.7)",
         {kProductNamePath}},
    };
    for (const Case& c : cases) {
        auto device = MakeScanHit("CAM", "10.0.0.7");
        std::vector<std::string> reads;
        // Logs the path before looking for an answer, so that failed reads count in the expected
        // sequence too.
        const ProductTextReader read = [&](CDevice&, const std::string& path) -> std::optional<std::string> {
            reads.push_back(path);
            auto found = c.answers.find(path);
            if (found == c.answers.end())
                return std::nullopt;
            return found->second;
        };
        const auto productText = ApplyProductText(*device, read);
        EXPECT_EQ(productText, c.productText);
        EXPECT_EQ(device->description, c.description);
        // The flag chooses the source of the label: product text when the name read succeeded,
        // otherwise the name from the scan.
        EXPECT_EQ(ScanHitLabel(*device, productText.has_value()), c.label);
        EXPECT_EQ(reads, c.reads);
    }
}

TEST(HostNameRule, LabelsWithTheShortNameOrLeavesTheRecord)
{
    CDevice device;
    device.address = "10.0.0.9";
    device.description = "before";
    EXPECT_EQ(ApplyHostName(device, [](const std::string&) { return std::nullopt; }), std::nullopt);
    EXPECT_EQ(device.description, "before");

    // Answers for the record's own address alone, which proves that this address is what gets
    // looked up. The label gets the short name, the description the full one.
    const auto label = ApplyHostName(device, [](const std::string& address) -> std::optional<std::string> {
        return address == "10.0.0.9" ? std::optional<std::string>("cam9.site.local") : std::nullopt;
    });
    EXPECT_EQ(label, "cam9 (10.0.0.9)");
    EXPECT_EQ(device.description, "cam9.site.local");
}

TEST(Trimmed, RemovesNetBiosPadding)
{
    EXPECT_EQ(Trimmed("CAM            "), "CAM");
    // Blanks inside a name belong to it and stay; those at both ends go.
    EXPECT_EQ(Trimmed("  A B  "), "A B");
    EXPECT_EQ(Trimmed("   "), "");
}

}  // namespace
