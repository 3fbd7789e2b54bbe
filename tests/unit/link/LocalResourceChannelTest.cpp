// The local resource channel against fake capture drivers and a fake extension unit that
// answers like the maker's camera. Every case prints the channel's result code.
#include "FakeCaptureDriver.h"
#include "LocalBlockBytes.h"

#include "LinkResult.h"
#include "LinuxCaptureDriver.h"
#include "LocalRequestBlock.h"
#include "LocalResourceChannel.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <numeric>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// An integer value of 1 as the camera sends it, without the six header bytes that precede it in a
// block.
const Bytes kIntegerOne{0x02, 0x02, 0x00, 0x00, 0x00, 0x01};

// Runs the channel against a scripted driver and records the pauses it asks for, so the polling
// can be checked without real waiting.
class LocalChannel : public ::testing::Test {
protected:
    // The block is both input and output: on success the answer replaces the request in it, so a
    // test that needs the request afterwards has to copy it first.
    int Exchange(LocalRequestBlock& block, const char* what)
    {
        const int result = LocalResourceExchange(block.length, &driver, block.bytes.data(),
                                                 [this](milliseconds pause) { slept.push_back(pause.count()); });
        std::printf("[local channel] %-44s -> %s\n", what, LocalResultText(result).c_str());
        return result;
    }

    FakeCaptureDriver driver;
    std::vector<long> slept;  // the channel's sleeps, in order (nobody really waits)
};

TEST_F(LocalChannel, AnswerOnTheSecondPollIsPlacedAtOffsetSix)
{
    // The empty first entry reads as all zeros, which the channel takes as not answered yet.
    driver.answers = {Bytes{}, kIntegerOne};
    auto block = *BuildLocalReadBlock(".system.rtp.frequency");
    ASSERT_EQ(Exchange(block, "answer on the second poll"), 0);

    ASSERT_EQ(driver.unitLog.writes.size(), 1u);
    const Bytes& written = driver.unitLog.writes[0];
    ASSERT_EQ(written.size(), 256u);  // the whole control, zero-filled behind the request
    const Bytes expected = LocalBlockBytes({0x01}, ".system.rtp.frequency", {0x00});
    // The extension unit gets the message without the AV/C header: 0x01, 21 characters of path and
    // the NUL make 23 bytes, taken from block byte 6 on.
    EXPECT_EQ(Bytes(written.begin(), written.begin() + 23), Bytes(expected.begin() + 6, expected.end()));
    EXPECT_TRUE(std::all_of(written.begin() + 23, written.end(), [](std::uint8_t b) { return b == 0; }));
    // One entry for the write and one for each of the two reads.
    EXPECT_EQ(driver.unitLog.selectors, (std::vector<std::uint8_t>{1, 1, 1}));  // control selector 1 throughout
    EXPECT_EQ(driver.unitLog.reads, 2);
    // The first read follows the write without a pause; only the retry waits.
    EXPECT_EQ(slept, (std::vector<long>{50}));

    const ResourceValuePtr value = DecodeLocalValueAnswer(block);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, kResourceTypeInt);
    EXPECT_EQ(value->payload.integer, 1);
}

TEST_F(LocalChannel, PollingSleepsFiftyMillisecondsDoublingAndStopsAfterSevenReads)
{
    struct Case {
        const char* name;
        std::vector<Bytes> answers;
        int reads;
        std::vector<long> slept;
    };
    // Pauses lie between reads, so n reads sleep n - 1 times: the fourth read comes after 50 + 100
    // + 200 ms, and the seventh is the last, with no pause behind it. In the third case the
    // answer's first byte is zero and polling still stops, because the second byte is set.
    const Case cases[] = {
        {"answer on the first read", {kIntegerOne}, 1, {}},
        {"busy, answer on the fourth read", {{}, {}, {}, kIntegerOne}, 4, {50, 100, 200}},
        {"only the second byte set counts as an answer", {{}, {0x00, 0x12}}, 2, {50}},
        {"no answer: all zero after seven reads", {}, 7, {50, 100, 200, 400, 800, 1600, 3200}},
    };
    for (const Case& c : cases) {
        // A new driver for each case starts the read count and the script from the beginning.
        FakeCaptureDriver fresh;
        fresh.answers = c.answers;
        slept.clear();
        auto block = *BuildLocalReadBlock(".version.product.name");
        const int result = LocalResourceExchange(block.length, &fresh, block.bytes.data(),
                                                 [this](milliseconds pause) { slept.push_back(pause.count()); });
        std::printf("[local channel] %-44s -> %s after %d reads, slept %ld ms\n", c.name,
                    LocalResultText(result).c_str(), fresh.unitLog.reads,
                    std::accumulate(slept.begin(), slept.end(), 0L));
        // Silence also returns 0, so the result code cannot tell it from an answer; callers have
        // to look at the block.
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(fresh.unitLog.reads, c.reads) << c.name;
        EXPECT_EQ(slept, c.slept) << c.name;
    }
}

TEST_F(LocalChannel, SilentCameraLeavesAnAllZeroAnswerThatIsNeitherValueNorRefusal)
{
    auto block = *BuildLocalReadBlock(".version.product.name");
    ASSERT_EQ(Exchange(block, "no answer"), 0);
    // 50 + 100 + 200 + 400 + 800 + 1600 + 3200 ms: the longest the polling sleeps before it gives
    // up.
    EXPECT_EQ(std::accumulate(slept.begin(), slept.end(), 0L), 6350);
    // The zeros replace the request, so no part of the path can be mistaken for an answer.
    EXPECT_TRUE(std::all_of(block.bytes.begin() + 6, block.bytes.begin() + 6 + 256, [](auto b) { return b == 0; }));
    EXPECT_EQ(DecodeLocalValueAnswer(block), nullptr);
    EXPECT_FALSE(IsLocalRefusal(block));
}

TEST_F(LocalChannel, OversizedRequestAndAnswerAreCutAt256Bytes)
{
    // With 301 characters of path the request is longer than the 256 bytes the control holds,
    // though it still fits in the 512-byte block.
    const std::string longPath = "." + std::string(300, 'p');
    auto block = *BuildLocalWriteBlock(*ResourceValuePtr(MakeStringValue("x")), longPath);
    ASSERT_GT(block.length, 6u + 256u);
    block.bytes[6 + 256] = 0xAB;  // a byte the answer must not reach
    // Copied now because the exchange writes the answer over these same bytes.
    const Bytes firstPart(block.bytes.begin() + 6, block.bytes.begin() + 6 + 256);
    driver.answers = {Bytes(300, 0x5A)};
    ASSERT_EQ(Exchange(block, "oversized request and answer"), 0);

    ASSERT_EQ(driver.unitLog.writes.size(), 1u);
    EXPECT_EQ(driver.unitLog.writes[0], firstPart);
    EXPECT_EQ(driver.unitLog.writes[0][0], 0x11);
    // The path starts at byte 2, behind 0x11 and the type, and would run to byte 302, so its end,
    // the NUL and the value are not sent.
    EXPECT_EQ(driver.unitLog.writes[0][255], 'p');  // cut inside the path
    EXPECT_TRUE(std::all_of(block.bytes.begin() + 6, block.bytes.begin() + 262, [](auto b) { return b == 0x5A; }));
    EXPECT_EQ(block.bytes[262], 0xAB);
}

TEST_F(LocalChannel, FailuresReturnTheirStatus)
{
    struct Case {
        const char* name;
        bool hasGraph;
        int openStatus;
        int readStatus;
        int result;
        int opens;
    };
    // Without a graph the channel gives up before opening anything, hence 0 opens. A failed open
    // or read passes its own negative status to the caller unchanged, so the reason can still be
    // told from it.
    const Case cases[] = {
        {"no graph: failure at once", false, 0, 0, kLinkGeneralFailure, 0},
        {"node cannot be opened (permission)", true, -EACCES, 0, -EACCES, 1},
        {"node held by another program", true, -EBUSY, 0, -EBUSY, 1},
        {"read fails (camera unplugged)", true, 0, -ENODEV, -ENODEV, 1},
    };
    for (const Case& c : cases) {
        FakeCaptureDriver fresh;
        fresh.hasGraph = c.hasGraph;
        fresh.openStatus = c.openStatus;
        fresh.readStatus = c.readStatus;
        auto block = *BuildLocalReadBlock(".a");
        // The whole block is compared afterwards, header and unused tail included.
        const auto before = block.bytes;
        const int result = LocalResourceExchange(block.length, &fresh, block.bytes.data(), [](milliseconds) {});
        std::printf("[local channel] %-44s -> %s\n", c.name, LocalResultText(result).c_str());
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(fresh.unitOpens, c.opens) << c.name;
        EXPECT_EQ(block.bytes, before) << c.name;  // nothing written back on failure
    }
}

TEST_F(LocalChannel, WithoutExtensionUnitTheRawAvcCommandCarriesTheWholeBlock)
{
    // The pin property set does not support Get by default here, so the raw command is the way
    // that remains.
    driver.hasExtensionUnit = false;
    auto block = *BuildLocalReadBlock(".system.rtp.frequency");
    // The raw command hands back no status and the fake leaves the block as it was, so 0 here does
    // not mean that the camera answered.
    ASSERT_EQ(Exchange(block, "raw AV/C command"), 0);
    // Unlike the extension unit, this way takes the header along and sends exactly the request's
    // length, without padding to 256 bytes.
    ASSERT_EQ(driver.avcCommand.size(), block.length);
    EXPECT_EQ(Bytes(driver.avcCommand.begin(), driver.avcCommand.begin() + 6),
              (Bytes{0x00, 0x38, 0x00, 0x00, 0x5C, 0x2E}));
    EXPECT_EQ(driver.avcCommand, LocalBlockBytes({0x01}, ".system.rtp.frequency", {0x00}));
    EXPECT_EQ(driver.unitOpens, 0);
    EXPECT_FALSE(IsLocalRefusal(block));  // the request left in the block is no refusal...
    EXPECT_EQ(DecodeLocalValueAnswer(block), nullptr);  // ...and no value
}

TEST_F(LocalChannel, PinPropertySetGetsTheBlockBehindItsLength)
{
    driver.hasExtensionUnit = false;
    // With Get supported, the property set is used before the raw command, although the fake
    // offers an AV/C transport as well.
    driver.pinSupportsGet = true;
    // This answer brings its own six header bytes, so its first message byte, 0x12, lands at block
    // offset 6, just where the extension unit's answers begin.
    driver.pinAnswer = {0x00, 0x38, 0x00, 0x00, 0x5C, 0x2E, 0x12, 0x00};
    auto block = *BuildLocalWriteBlock(*ResourceValuePtr(MakeByteValue(1)), ".image.state.freeze.set");
    // Kept from before the exchange, which overwrites the start of the block with the answer.
    const Bytes request(block.bytes.begin(), block.bytes.begin() + block.length);
    ASSERT_EQ(Exchange(block, "capture-pin property set"), 0);
    // Four bytes of length and 256 bytes of data, however short the request is.
    ASSERT_EQ(driver.pinInstance.size(), 260u);
    // The length is stored low byte first. The request is 33 bytes long (6 header, 2 for 0x11 and
    // type, 23 of path, NUL, value), so only the first byte is set.
    EXPECT_EQ(Bytes(driver.pinInstance.begin(), driver.pinInstance.begin() + 4),
              (Bytes{static_cast<std::uint8_t>(block.length), 0, 0, 0}));
    EXPECT_EQ(Bytes(driver.pinInstance.begin() + 4, driver.pinInstance.begin() + 4 + block.length), request);
    EXPECT_TRUE(driver.avcCommand.empty());
    EXPECT_EQ(block.bytes[6], 0x12);  // the answer is copied from offset 0
}

TEST(LinuxCaptureDriver, PinPropertySetIsUnsupportedAndNoAvcTransportExists)
{
    struct Case {
        const char* name;
        LocalCaptureFacts facts;
        int result;
    };
    // Each case gets one step further than the one before. A camera without an extension unit and
    // one whose unit has no known node both end with no interface, since the other two ways do not
    // exist here. Only the last case tries to open a node, and the system's error comes back as it
    // is.
    const Case cases[] = {
        {"Linux, no graph", {false, false, "", 0}, kLinkGeneralFailure},
        {"Linux, camera without extension unit", {true, false, "", 0}, kLocalNoInterface},
        {"Linux, extension unit not found in topology", {true, true, "", 0}, kLocalNoInterface},
        {"Linux, extension unit on a missing node", {true, true, "/nonexistent/video0", 4}, -ENOENT},
    };
    for (const Case& c : cases) {
        LinuxCaptureDriver driver(c.facts);
        auto block = *BuildLocalReadBlock(".a");
        const int result = LocalResourceExchange(block.length, &driver, block.bytes.data(), [](milliseconds) {});
        std::printf("[local channel] %-44s -> %s\n", c.name, LocalResultText(result).c_str());
        EXPECT_EQ(result, c.result) << c.name;
    }
}

}  // namespace

#include "LocalChannelText.h"

namespace {

// Turns the channel's result codes into words for the user, with the node's path where it helps.
TEST(LocalFailureReason, NamesWhatHappenedAndTheVideoGroup)
{
    struct Case {
        int result;
        const char* node;
        const char* reason;
    };
    // Both permission errors share one text, and an empty node name is replaced by a general
    // phrase so that the sentence stays whole. The last case, -EIO, gives the system's own error
    // text.
    const Case cases[] = {
        {kLinkGeneralFailure, "", "the camera is not playing"},
        {kLocalNoInterface, "", "the camera offers no control channel on this system"},
        {-EACCES, "/dev/video3", "no permission to use /dev/video3 (the user must be in the video group)"},
        {-EPERM, "", "no permission to use the camera's device node (the user must be in the video group)"},
        {-EBUSY, "/dev/video3", "the camera's control channel is busy with another request"},
        {-ENODEV, "/dev/video3", "the camera is gone"},
        {-ENOENT, "/dev/video3", "the camera or its control channel is not there"},
        {-ENOTTY, "/dev/video3", "the device does not take the camera's control requests"},
        {-EIO, "/dev/video3", "Input/output error"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalFailureReason(c.result, c.node), c.reason) << c.result;
}

}  // namespace
