#include "LocalBlockBytes.h"
#include "DeviceResourceAccess.h"
#include "FakeLinkHost.h"
#include "HostNameResolver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Nothing listens here: network exchanges fail at once with "refused".
constexpr const char* kDeadAddress = "127.0.0.2";

class DeviceResourceAccess : public testing::Test {
protected:
    void SetUp() override
    {
        SetHostNameLookup([this](const std::string& name) -> std::optional<std::string> {
            lookups.push_back(name);
            return resolvedAddress;
        });
        device.isLocal = true;
        device.hostName = "ROVOV12345";
        host.device = &device;
    }
    void TearDown() override { SetHostNameLookup({}); }

    CDevice device;
    FakeLinkHost host;
    std::vector<std::string> lookups;
    std::optional<std::string> resolvedAddress;
};

TEST_F(DeviceResourceAccess, LocalReadDecodesTheAnswerAtByteSix)
{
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
    host.status = kLinkGeneralFailure;
    host.answer = {0x02, 0x01, 0x05};
    EXPECT_EQ(GetDeviceResource(&device, host, ".a"), nullptr) << "channel failure";
    host.status = 0;
    host.answer = {0xFF, 0x01};
    EXPECT_EQ(GetDeviceResource(&device, host, ".a"), nullptr) << "refusal";
    host.answer = {0x00, 0x00};
    EXPECT_EQ(GetDeviceResource(&device, host, ".a"), nullptr) << "all-zero answer";
}

TEST_F(DeviceResourceAccess, LocalWriteCountsOnlyARefusalAsFailure)
{
    const ResourceValuePtr value(MakeByteValue(1));
    struct Case { int status; std::vector<std::uint8_t> answer; bool accepted; };
    const Case cases[] = {{kLinkGeneralFailure, {}, true}, {kLinkGeneralFailure, {0xFF, 0x01}, true},
                          {0, {0xFF, 0x01}, false}, {0, {0x12, 0x00}, true}, {0, {0x00}, true}};
    for (const auto& c : cases) {
        host.status = c.status;
        host.answer = c.answer;
        EXPECT_EQ(SetDeviceResource(*value, host, ".image.state.freeze.set"), c.accepted)
            << "status " << c.status << " answer size " << c.answer.size();
    }
    EXPECT_EQ(host.requests.back(), LocalBlockBytes({0x11, 0x01}, ".image.state.freeze.set", {0x00, 0x01}));
}

TEST_F(DeviceResourceAccess, UnresolvedHostNameIsLookedUpOnEveryAccessUntilItResolves)
{
    host.answer = {0x02, 0x01, 0x07};
    EXPECT_NE(GetDeviceResource(&device, host, ".a"), nullptr);
    EXPECT_NE(GetDeviceResource(&device, host, ".a"), nullptr);
    EXPECT_EQ(lookups, (std::vector<std::string>{"ROVOV12345", "ROVOV12345"}));
    EXPECT_EQ(host.requests.size(), 2u);

    resolvedAddress = kDeadAddress;
    EXPECT_EQ(GetDeviceResource(&device, host, ".a"), nullptr) << "now read over the network";
    EXPECT_EQ(GetDeviceResource(&device, host, ".a"), nullptr);
    EXPECT_EQ(device.address, kDeadAddress);
    EXPECT_EQ(lookups.size(), 3u) << "a resolved name is not looked up again";
    EXPECT_EQ(host.requests.size(), 2u) << "the local channel is no longer used";
}

TEST_F(DeviceResourceAccess, LocalChannelOnlyDeviceIsNeverLookedUp)
{
    device.localChannelOnly = true;
    resolvedAddress = kDeadAddress;
    const ResourceValuePtr value(MakeByteValue(1));
    GetDeviceResource(&device, host, ".a");
    SetDeviceResource(*value, host, ".a");
    EXPECT_TRUE(lookups.empty());
    EXPECT_TRUE(device.address.empty());
    EXPECT_EQ(host.requests.size(), 2u);
}

TEST_F(DeviceResourceAccess, ShortcutsWriteALocalCameraThroughItsDriverEvenWithAnAddress)
{
    device.address = kDeadAddress;
    SetByteResource(host, ".services.store.commit", 1);
    SetIntResource(host, ".system.focus.speed", -50);
    SetStringResource(host, ".appl.supv.exec", "bt -b");
    ASSERT_EQ(host.requests.size(), 3u);
    EXPECT_EQ(host.requests[0], LocalBlockBytes({0x11, 0x01}, ".services.store.commit", {0x00, 0x01}));
    EXPECT_EQ(host.requests[1], LocalBlockBytes({0x11, 0x02}, ".system.focus.speed", {0x00, 0xFF, 0xFF, 0xFF, 0xCE}));
    EXPECT_EQ(host.requests[2], LocalBlockBytes({0x11, 0x04}, ".appl.supv.exec", {0x00, 'b', 't', ' ', '-', 'b', 0x00}));
    EXPECT_TRUE(lookups.empty());
}

TEST_F(DeviceResourceAccess, WideShortcutFollowsTheDeviceRules)
{
    device.localChannelOnly = true;
    SetWideStringResource(host, ".d", "\xC3\xA9");
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0], LocalBlockBytes({0x11, 0x07}, ".d", {0x00, 0xE9, 0x00, 0x00, 0x00}));

    device.localChannelOnly = false;
    device.address = kDeadAddress;
    SetWideStringResource(host, ".d", "x");
    EXPECT_EQ(host.requests.size(), 1u) << "a local camera with an address is written over the network";
}

TEST_F(DeviceResourceAccess, LocalRequestTooLargeForTheBlockIsNotSent)
{
    device.localChannelOnly = true;
    SetWideStringResource(host, ".image.sysimg.textComments.description", std::string(260, 'w'));
    const ResourceValuePtr text(MakeStringValue(std::string(600, 't')));
    EXPECT_FALSE(SetDeviceResource(*text, host, ".image.sysimg.textComments.description"));
    EXPECT_TRUE(host.requests.empty());
}

TEST_F(DeviceResourceAccess, NothingHappensWithoutADevice)
{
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
    EXPECT_FALSE(SetDeviceResource(*button, host, ".GUI.Button"));
    EXPECT_FALSE(host.client.connected);
}

TEST(ButtonPath, IgnoresLetterCaseOnly)
{
    for (const char* path : {".gui.button", ".GUI.BUTTON", ".Gui.bUTTON"})
        EXPECT_TRUE(IsButtonPath(path)) << path;
    for (const char* path : {".gui.buttons", ".gui.butto", "gui.button", ""})
        EXPECT_FALSE(IsButtonPath(path)) << path;
}

}  // namespace
