// The link library against the hostile camera's table: every exchange ends within its bound, a
// partial answer is never a success, and the reason beside the result names what happened.
// Two ends count as whole without frame header: a text the camera ends by closing before its
// NUL keeps what arrived, and a text list whose bytes end with a NUL is whole once nothing more
// comes for the quiet gap.
#include "HostileCamera.h"
#include "HostileCases.h"

#include "LinkResult.h"
#include "NetworkResourceExchange.h"
#include "ResourceClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Failures = std::set<LinkFailure>;

// One row: a case of the hostile camera, with or without frame header, and what a get of the
// product name (or of the list path) and a set of a byte must give.
struct Outcome {
    std::set<int> results;  // any of these, and any of these reasons: where the camera's close
    Failures failures;      // races our send, either side of the race is a sound verdict
};

struct HostileRow {
    const char* name;
    const char* hostileCase;
    bool header;
    Outcome get;
    Outcome set;
    std::string value = "";  // the text a successful get delivers; empty: not checked
    std::string path = ".version.product.name";
    bool getEndsBeforeTheBound = false;  // the answer is whole without waiting for the time limit
};

void PrintTo(const HostileRow& row, std::ostream* out) { *out << row.name; }

// Exchanges that meet the answer bound end a little after it; the rest well before.
constexpr auto kBound = kResourceAnswerTimeout + 1500ms;

const Outcome kOk{{0}, {LinkFailure::None}};
const Outcome kGetNoAnswer{{kLinkSocketFailure}, {LinkFailure::NoAnswer}};
const Outcome kSetNoAnswer{{kLinkBadAnswer}, {LinkFailure::NoAnswer}};
const Outcome kClosedEarly{{kLinkBadAnswer}, {LinkFailure::ClosedEarly}};
const Outcome kPartial{{kLinkBadAnswer}, {LinkFailure::AnswerTimeout}};
const Outcome kMalformed{{kLinkBadAnswer}, {LinkFailure::Malformed}};
const Outcome kTooLong{{kLinkBadAnswer}, {LinkFailure::TooLong}};
const Outcome kClosedAtOnce{{kLinkBadAnswer, kLinkSocketFailure},
                            {LinkFailure::ClosedEarly, LinkFailure::Reset, LinkFailure::SendFailed}};
const Outcome kLoginRequired{{kCameraLoginRequired}, {LinkFailure::None}};

const std::string kName = "VEXO IR";
const std::string kList(kHostileListPath);
const std::string kAllItems = "a\nb\nc";
constexpr bool kEndsBeforeTheBound = true;

class HostileLink : public testing::TestWithParam<HostileRow> {};

void Expect(const char* what, int result, LinkFailure failure, const Outcome& expected)
{
    EXPECT_TRUE(expected.results.count(result)) << what << " gave " << result;
    EXPECT_TRUE(expected.failures.count(failure)) << what << ": " << LinkFailureText(failure);
}

TEST_P(HostileLink, ExchangeEndsWithinItsBoundWithTheRightVerdict)
{
    const auto& row = GetParam();
    HostileCamera camera(row.hostileCase, true);
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    const int h = row.header ? 8 : 0;

    ResourceValuePtr value;
    LinkFailure failure = LinkFailure::Unsendable;
    auto start = Clock::now();
    const int got = NetworkResourceGet(camera.Address(), h, row.path, value, &failure);
    const auto elapsed = Clock::now() - start;
    EXPECT_LT(elapsed, kBound) << "get";
    if (row.getEndsBeforeTheBound) {
        EXPECT_LT(elapsed, kResourceAnswerTimeout) << "the get waited for the time limit";
    }
    Expect("get", got, failure, row.get);
    if (got == 0 && !row.value.empty()) {
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(std::string(value->payload.text), row.value);
    }
    if (got != 0) {
        EXPECT_EQ(value, nullptr) << "a failed get delivers no value";
    }

    const ResourceValuePtr freeze(MakeByteValue(1));
    failure = LinkFailure::Unsendable;
    start = Clock::now();
    const int set = NetworkResourceSet(*freeze, camera.Address(), h, ".image.state.freeze.set", &failure);
    EXPECT_LT(Clock::now() - start, kBound) << "set";
    Expect("set", set, failure, row.set);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HostileLink,
    testing::Values(
        HostileRow{"Sound", "sound", false, kOk, kOk, kName},
        HostileRow{"SoundFramed", "sound", true, kOk, kOk, kName},
        HostileRow{"Mute", "mute", false, kGetNoAnswer, kSetNoAnswer},
        HostileRow{"MuteFramed", "mute", true, kGetNoAnswer, kSetNoAnswer},
        HostileRow{"Deaf", "deaf", true, kGetNoAnswer, kSetNoAnswer},
        HostileRow{"CloseAtOnce", "close", false, kClosedAtOnce, kClosedAtOnce},
        HostileRow{"CloseAfterRequest", "close-after-request", true, kClosedEarly, kClosedEarly},
        HostileRow{"Reset", "reset", false, {{kLinkSocketFailure}, {LinkFailure::Reset}}, {{kLinkBadAnswer}, {LinkFailure::Reset}}},
        HostileRow{"DripPastTheBound", "drip", false, kPartial, kOk},
        HostileRow{"DripPastTheBoundFramed", "drip", true, kPartial, kPartial},
        HostileRow{"DripWithinTheBound", "drip-fast", true, kOk, kOk, kName},
        HostileRow{"LateLastByte", "late-last-byte", false, kPartial, kPartial},
        HostileRow{"LateLastByteFramed", "late-last-byte", true, kPartial, kPartial},
        HostileRow{"Garbage", "garbage", false, kMalformed, kMalformed},
        HostileRow{"GarbageFramed", "garbage", true, kMalformed, kMalformed},
        HostileRow{"OversizedLength", "oversized-length", true, kOk, kOk, kName},
        HostileRow{"HugeLength", "huge-length", true, kOk, kOk, kName},
        HostileRow{"UndersizedLength", "undersized-length", true, kOk, kOk, kName},
        HostileRow{"TruncatedValue", "truncated-value", false, kClosedEarly, kClosedEarly},
        HostileRow{"TruncatedValueFramed", "truncated-value", true, kClosedEarly, kClosedEarly},
        // Closed before its NUL: the text ends at the last byte received. To a set the same
        // bytes are a value answer, which no set takes.
        HostileRow{"UnterminatedText", "unterminated-text", false, kOk, kMalformed, "VEX"},
        HostileRow{"WrongType", "wrong-type", false, kMalformed, kMalformed},
        HostileRow{"WrongTypeFramed", "wrong-type", true, kMalformed, kMalformed},
        HostileRow{"EndlessText", "endless", false, kTooLong, kTooLong},
        HostileRow{"EndlessTextFramed", "endless", true, kTooLong, kTooLong},
        HostileRow{"EndlessList", "endless-list", false, kTooLong, kTooLong},
        HostileRow{"EndlessListFramed", "endless-list", true, kTooLong, kTooLong},
        HostileRow{"LoginForever", "login-forever", true, kLoginRequired, kLoginRequired},
        HostileRow{"HugeText", "huge-text", false, kOk, kOk, std::string(60000, 'A')},
        HostileRow{"TooLongText", "too-long-text", false, kTooLong, kTooLong},
        HostileRow{"ControlText", "control-text", false, kOk, kOk,
                   "\x1b[2J\x1b[31mVEXO\x1b]0;owned\x07\r\x7f&<b>IR</b>"},
        // Text lists. A camera without frame header that keeps the connection open ends its list
        // only by the quiet gap after the last NUL.
        HostileRow{"SoundList", "sound", false, kOk, kOk, kAllItems, kList, kEndsBeforeTheBound},
        HostileRow{"SoundListFramed", "sound", true, kOk, kOk, kAllItems, kList, kEndsBeforeTheBound},
        HostileRow{"DripListWithinTheGap", "drip-fast", false, kOk, kOk, kAllItems, kList, kEndsBeforeTheBound},
        // Dripped slower than the gap, the list ends after its first item: a success with the
        // whole items that came, as one receive would have given.
        HostileRow{"DripListSlowerThanTheGap", "drip-pause", false, kOk, kOk, "a", kList, kEndsBeforeTheBound},
        HostileRow{"DripListSlowerThanTheGapFramed", "drip-pause", true, kOk, kOk, kAllItems, kList},
        // Reaching the time limit ends a list without frame header with what came, as before.
        HostileRow{"DripListPastTheBound", "drip", false, kOk, kOk, "a", kList},
        HostileRow{"DripListPastTheBoundFramed", "drip", true, kPartial, kPartial, "", kList},
        HostileRow{"LateLastByteList", "late-last-byte", false, kOk, kPartial, kAllItems, kList}),
    [](const auto& info) { return std::string(info.param.name); });

// A camera that never reads cannot hold a send: a request larger than the socket buffers takes
// at most the answer bound and fails as a socket failure whose reason says so.
TEST(HostileLinkSend, RequestToACameraThatNeverReadsIsBounded)
{
    HostileCamera camera("deaf", true);
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    const ResourceValuePtr huge(MakeStringValue(std::string(64 * 1024 * 1024, 'x')));
    LinkFailure failure = LinkFailure::None;
    const auto start = Clock::now();
    const int result = NetworkResourceSet(*huge, camera.Address(), 8, ".image.sysimg.textComments.description", &failure);
    // Generous: copying 64 MiB into the socket on a loaded machine costs time of its own; an
    // unbounded send would never end.
    EXPECT_LT(Clock::now() - start, 2 * kBound);
    EXPECT_EQ(result, kLinkSocketFailure);
    EXPECT_EQ(failure, LinkFailure::SendTimeout) << LinkFailureText(failure);
}

}  // namespace
