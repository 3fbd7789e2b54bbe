/*
 * Checks how a read or write of a device's resource chooses between the local channel and the
 * network, when a host name is looked up, and what callers get back. The fixture replaces the name
 * lookup and its clock with scripted ones. The fake host records each block handed to the local
 * channel and plays back a set status and answer. A test therefore sees the route taken by
 * counting blocks and lookups: an access that leaves both counts unchanged went over the network
 * or was not sent.
 */
#include "LocalBlockBytes.h"
#include "DeviceResourceAccess.h"
#include "FakeLinkHost.h"
#include "HostNameResolver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

namespace {

// Nothing listens here: network exchanges fail at once with "refused".
constexpr const char* kDeadAddress = "127.0.0.2";

// Starts each test with a local device that has a name but no address yet, so its first access has
// to decide whether to look the name up.
class DeviceResourceAccess : public testing::Test {
protected:
    void SetUp() override
    {
        // The lookup and the clock both read fixture members when they are called, so a test can
        // change resolvedAddress or now between two accesses.
        SetHostNameLookup(
            [this](const std::string& name) -> std::optional<std::string> {
                lookups.push_back(name);
                return resolvedAddress;
            },
            [this] { return now; });
        device.isLocal = true;
        device.hostName = "ROVOV12345";
        host.device = &device;
    }
    // The installed functions hold this fixture's address, so they must be taken out before it is
    // destroyed.
    void TearDown() override { SetHostNameLookup({}); }

    CDevice device;
    FakeLinkHost host;
    std::vector<std::string> lookups;
    // Empty means that the name does not resolve.
    std::optional<std::string> resolvedAddress;
    // Moves only when a test sets it, so the failure memory runs out without any waiting.
    std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
};

TEST_F(DeviceResourceAccess, LocalReadDecodesTheAnswerAtByteSix)
{
    // The fake places this at block offset 6: 0x02 marks a value, the next 0x02 its integer type,
    // and the four bytes after it are the number, highest byte first.
    host.answer = {0x02, 0x02, 0x00, 0x00, 0x00, 0x01};
    const auto value = GetDeviceResource(&device, host, ".system.rtp.frequency");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, kResourceTypeInt);
    EXPECT_EQ(value->payload.integer, 1);
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], LocalBlockBytes({0x01}, ".system.rtp.frequency", {0x00}));
}

TEST_F(DeviceResourceAccess, LocalReadGivesNoneOnFailureRefusalOrSilence)
{
    // The block holds a well-formed byte value of 5, yet the failure status alone must keep it
    // from being decoded.
    host.status = kLinkGeneralFailure;
    host.answer = {0x02, 0x01, 0x05};
    EXPECT_EQ(GetDeviceResource(&device, host, ".a"), nullptr) << "channel failure";
    host.status = 0;
    // From here the channel reports success, so the answer's first byte decides: 0xFF is a
    // refusal, and zero is no answer at all.
    host.answer = {0xFF, 0x01};
    EXPECT_EQ(GetDeviceResource(&device, host, ".a"), nullptr) << "refusal";
    host.answer = {0x00, 0x00};
    EXPECT_EQ(GetDeviceResource(&device, host, ".a"), nullptr) << "all-zero answer";
}

TEST_F(DeviceResourceAccess, LocalWriteCountsOnlyARefusalAsFailure)
{
    const ResourceValuePtr value(MakeByteValue(1));
    struct Case { int status; std::vector<std::uint8_t> answer; bool accepted; };
    // A refusal counts only when the channel itself succeeded: the same bytes 0xFF 0x01 give true
    // with a failure status and false with status 0. An unanswered write, with a zero first byte,
    // also passes as accepted.
    const Case cases[] = {{kLinkGeneralFailure, {}, true}, {kLinkGeneralFailure, {0xFF, 0x01}, true},
                          {0, {0xFF, 0x01}, false}, {0, {0x12, 0x00}, true}, {0, {0x00}, true}};
    for (const auto& c : cases) {
        host.status = c.status;
        host.answer = c.answer;
        EXPECT_EQ(SetDeviceResource(*value, host, ".image.state.freeze.set"), c.accepted)
            << "status " << c.status << " answer size " << c.answer.size();
    }
    // A write starts with 0x11 and the type, here 0x01 for a byte; the value follows the NUL that
    // ends the path.
    EXPECT_EQ(host.requests.back(), LocalBlockBytes({0x11, 0x01}, ".image.state.freeze.set", {0x00, 0x01}));
}

// A name that does not resolve is not asked again for a while; the camera is read through its
// local channel meanwhile. Once the name resolves it is never looked up again.
TEST_F(DeviceResourceAccess, FailedLookupIsRememberedForAWhile)
{
    using namespace std::chrono_literals;
    // A second name shows that one remembered failure does not hold back the lookup for another
    // device.
    CDevice other;
    other.isLocal = true;
    other.hostName = "ROVOV67890";
    // Both counts are running totals since the start of the test, not the change made by one step.
    struct Step {
        const char* what;
        std::chrono::seconds at;  // since the first access
        CDevice* device;
        std::optional<std::string> resolves;
        std::size_t lookupsAfter;
        std::size_t localReadsAfter;
    };
    const auto memory = kFailedLookupMemory;
    // The memory ends exactly at its length: one second before it the old failure still holds, at
    // it the name is asked again. That second failure starts a new period, so the next lookup
    // comes at twice the length. From then on the device has an address and is read over the
    // network, which keeps the local reads at 6 even though nobody answers there.
    const Step steps[] = {
        {"first access looks the name up", 0s, &device, {}, 1, 1},
        {"soon after, the failure is remembered", 1s, &device, {}, 1, 2},
        {"another name is looked up", 1s, &other, {}, 2, 3},
        {"the last moment of the memory", memory - 1s, &device, {}, 2, 4},
        {"after the memory, asked again", memory, &device, {}, 3, 5},
        {"the new failure is remembered anew", memory + 1s, &device, {}, 3, 6},
        {"a name that now resolves", 2 * memory, &device, kDeadAddress, 4, 6},
        {"a resolved name is not asked again", 2 * memory + 1s, &device, kDeadAddress, 4, 6},
    };
    host.answer = {0x02, 0x01, 0x07};
    const auto start = now;
    for (const auto& step : steps) {
        now = start + step.at;
        resolvedAddress = step.resolves;
        GetDeviceResource(step.device, host, ".a");
        EXPECT_EQ(lookups.size(), step.lookupsAfter) << step.what;
        EXPECT_EQ(host.requests.size(), step.localReadsAfter) << step.what;
    }
    // The address found is stored in the device, which is why later accesses need no lookup.
    EXPECT_EQ(device.address, kDeadAddress);
    EXPECT_TRUE(other.address.empty());
}

TEST_F(DeviceResourceAccess, LocalChannelOnlyDeviceIsNeverLookedUp)
{
    // The name would resolve this time, so the empty lookup list comes from the flag and not from
    // a failed lookup.
    device.localChannelOnly = true;
    resolvedAddress = kDeadAddress;
    const ResourceValuePtr value(MakeByteValue(1));
    GetDeviceResource(&device, host, ".a");
    SetDeviceResource(*value, host, ".a");
    EXPECT_TRUE(lookups.empty());
    EXPECT_TRUE(device.address.empty());
    EXPECT_EQ(host.requests.size(), 2u);
}

// The byte, integer and string shortcuts use the local channel for a local camera even when its
// address is known, unlike the wide shortcut tested further down.
TEST_F(DeviceResourceAccess, ShortcutsWriteALocalCameraThroughItsDriverEvenWithAnAddress)
{
    device.address = kDeadAddress;
    SetByteResource(host, ".services.store.commit", 1);
    SetIntResource(host, ".system.focus.speed", -50);
    SetStringResource(host, ".appl.supv.exec", "bt -b");
    ASSERT_EQ(host.requests.size(), 3u);
    EXPECT_EQ(host.requests[0], LocalBlockBytes({0x11, 0x01}, ".services.store.commit", {0x00, 0x01}));
    // -50 is 0xFFFFFFCE in 32 bits, sent with the highest byte first.
    EXPECT_EQ(host.requests[1], LocalBlockBytes({0x11, 0x02}, ".system.focus.speed", {0x00, 0xFF, 0xFF, 0xFF, 0xCE}));
    // The text takes its own closing NUL along, besides the one that ends the path.
    EXPECT_EQ(host.requests[2], LocalBlockBytes({0x11, 0x04}, ".appl.supv.exec", {0x00, 'b', 't', ' ', '-', 'b', 0x00}));
    EXPECT_TRUE(lookups.empty());
}

// What the shortcuts tell their callers (the camera keys say failures in the status bar).
TEST_F(DeviceResourceAccess, ShortcutsReturnTheCamerasAnswer)
{
    struct Case {
        const char* what;
        std::int32_t status;
        std::vector<std::uint8_t> answer;
        int result;
    };
    // The result is the byte behind 0xFF, so 0xA0 comes back as 160. A failure of the channel
    // gives 0, the same as an accepted write.
    const Case cases[] = {
        {"accepted", 0, {0x12, 0x00}, 0},
        {"refused with code 160", 0, {0xFF, 0xA0}, 160},
        {"channel failure counts as accepted", kLinkGeneralFailure, {}, 0},
    };
    device.localChannelOnly = true;
    for (const Case& c : cases) {
        host.status = c.status;
        host.answer = c.answer;
        EXPECT_EQ(SetStringResource(host, ".gui.button", "u"), c.result) << c.what;
    }
    // No longer local, the device is written over the network. The dead address gives a negative
    // result, which callers can tell from a camera's positive refusal code.
    device.localChannelOnly = false;
    device.isLocal = false;
    device.address = kDeadAddress;
    EXPECT_LT(SetByteResource(host, ".services.store.commit", 1), 0) << "nobody answers";
    host.device = nullptr;
    EXPECT_EQ(SetIntResource(host, ".system.focus.speed", 50), 0) << "no device: nothing to say";
}

TEST_F(DeviceResourceAccess, WideShortcutFollowsTheDeviceRules)
{
    device.localChannelOnly = true;
    // The two UTF-8 bytes are one character, U+00E9. It travels as type 0x07 in 16-bit units, low
    // byte first (0xE9 0x00), and ends with a 16-bit zero.
    SetWideStringResource(host, ".d", "\xC3\xA9");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], LocalBlockBytes({0x11, 0x07}, ".d", {0x00, 0xE9, 0x00, 0x00, 0x00}));

    // Without the flag and with an address, the wide shortcut goes over the network, so the count
    // stays at the one block sent before.
    device.localChannelOnly = false;
    device.address = kDeadAddress;
    SetWideStringResource(host, ".d", "x");
    EXPECT_EQ(host.requests.size(), 1u) << "a local camera with an address is written over the network";
}

TEST_F(DeviceResourceAccess, LocalRequestTooLargeForTheBlockIsNotSent)
{
    device.localChannelOnly = true;
    // 260 characters take 520 bytes in 16-bit units, more than the 512-byte block holds even
    // without the header and path.
    SetWideStringResource(host, ".image.sysimg.textComments.description", std::string(260, 'w'));
    const ResourceValuePtr text(MakeStringValue(std::string(600, 't')));
    EXPECT_FALSE(SetDeviceResource(*text, host, ".image.sysimg.textComments.description"));
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(DeviceResourceAccess, NothingHappensWithoutADevice)
{
    // The writes take the device from the host, while the read is given it directly, so both ways
    // of having none are covered.
    host.device = nullptr;
    const ResourceValuePtr value(MakeByteValue(1));
    EXPECT_FALSE(SetDeviceResource(*value, host, ".a"));
    SetByteResource(host, ".a", 1);
    SetIntResource(host, ".a", 1);
    SetStringResource(host, ".a", "x");
    SetWideStringResource(host, ".a", "x");
    EXPECT_EQ(GetDeviceResource(nullptr, host, ".a"), nullptr);
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(DeviceResourceAccess, TelnetButtonIsNotSentBeforeTheChannelIsUp)
{
    device.isLocal = false;
    device.address = kDeadAddress;
    device.useFrameHeader = 1;
    device.telnetButtons = true;
    const ResourceValuePtr button(MakeStringValue("-u"));
    // The path is written in mixed case and still has to be taken as the button path.
    EXPECT_FALSE(SetDeviceResource(*button, host, ".GUI.Button"));
    EXPECT_FALSE(host.client.connected);
}

TEST(ButtonPath, IgnoresLetterCaseOnly)
{
    for (const char* path : {".gui.button", ".GUI.BUTTON", ".Gui.bUTTON"})
        EXPECT_TRUE(IsButtonPath(path)) << path;
    // One letter too many, one too few, no leading dot, and nothing at all: the whole path has to
    // match, not just its start.
    for (const char* path : {".gui.buttons", ".gui.butto", "gui.button", ""})
        EXPECT_FALSE(IsButtonPath(path)) << path;
}

}  // namespace
