// The resource client against vexo-camsim on loopback.
#include "CamsimProcess.h"

#include "LinkResult.h"
#include "NetworkResourceExchange.h"
#include "ResourceClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// Generous slack over the documented bound: the check is "returns", not a speed figure.
constexpr auto kBoundWithSlack = kResourceAnswerTimeout + 2s;

// Runs the work on the calling thread and measures it with the steady clock, so a change of the
// system time cannot distort the figure. The cast drops fractions: 3000.9 ms counts as 3000 ms.
// Results leave the work through captured references.
milliseconds Timed(const std::function<void()>& work)
{
    const auto start = steady_clock::now();
    work();
    return duration_cast<milliseconds>(steady_clock::now() - start);
}

// The client is told the header length while the simulator is told an option, so this and
// HeaderOption must be called with the same flag or the two ends would disagree about the framing.
int HeaderLength(bool header)
{
    return header ? 8 : 0;
}

std::vector<std::string> HeaderOption(bool header)
{
    return header ? std::vector<std::string>{"--header"} : std::vector<std::string>{};
}

class ResourceExchange : public testing::TestWithParam<bool> {};

TEST_P(ResourceExchange, ReadsTheProductNameAndWritesEveryType)
{
    const bool header = GetParam();
    CamsimProcess camera(HeaderOption(header));
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    const int h = HeaderLength(header);

    ResourceValuePtr name;
    ASSERT_EQ(NetworkResourceGet(camera.Address(), h, ".version.product.name", name), 0);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->payload.text, "VEXO IR Camera 640");

    // One value for each type the test covers. The negative numbers show that the sign survives
    // the trip, and the wide text holds characters outside ASCII. 1.5 has an exact binary form, so
    // it can be compared for equality after the round trip.
    const ResourceValuePtr values[] = {ResourceValuePtr(MakeByteValue(-1)), ResourceValuePtr(MakeIntValue(-50)),
                                       ResourceValuePtr(MakeDoubleValue(1.5)), ResourceValuePtr(MakeStringValue("auto")),
                                       ResourceValuePtr(MakeWideStringValue(u"\u00e9\u20ac x"))};
    for (const auto& value : values) {
        // The type number makes the path, so each value has a resource of its own and a read
        // cannot be satisfied by what an earlier pass wrote.
        const std::string path = ".test.type" + std::to_string(value->type);
        ASSERT_EQ(NetworkResourceSet(*value, camera.Address(), h, path), 0) << path;
        ResourceValuePtr back;
        ASSERT_EQ(NetworkResourceGet(camera.Address(), h, path, back), 0) << path;
        ASSERT_NE(back, nullptr);
        // Must hold before the switch below, which picks the payload member to read by the type
        // that was sent.
        ASSERT_EQ(back->type, value->type);
        switch (value->type) {
        case kResourceTypeReal: EXPECT_EQ(back->payload.real, 1.5); break;
        case kResourceTypeText: EXPECT_STREQ(back->payload.text, "auto"); break;
        case kResourceTypeWideText: EXPECT_EQ(std::u16string(back->payload.wideText), u"\u00e9\u20ac x"); break;
        // The byte and the int value both end here, as both keep their number in the integer
        // member.
        default: EXPECT_EQ(back->payload.integer, value->payload.integer);
        }
    }
    // The simulator's own log confirms that the requests really came with or without the header,
    // which matching values alone would not show.
    for (const auto& record : camera.LogRecords())
        EXPECT_EQ(record["header"].toBool(), header);
}

TEST_P(ResourceExchange, CameraErrorCodeIsTheResult)
{
    CamsimProcess camera(HeaderOption(GetParam()));
    ASSERT_TRUE(camera.Ready()) << camera.Errors();
    ResourceValuePtr value;
    // The camera's code comes back unchanged as a positive number. Failures found on this side are
    // negative, so the two cannot be confused.
    EXPECT_EQ(NetworkResourceGet(camera.Address(), HeaderLength(GetParam()), ".no.such.resource", value), 2);
    EXPECT_EQ(value, nullptr);
}

INSTANTIATE_TEST_SUITE_P(HeaderMode, ResourceExchange, testing::Bool(),
                         [](const auto& info) { return info.param ? "WithHeader" : "WithoutHeader"; });

// ---------------------------------------------------------------- misbehaving cameras

struct MisbehaviourCase {
    const char* name;
    std::vector<std::string> options;
    // Predicates rather than fixed numbers, because a row may have to accept more than one code.
    // Each receives the plain result of the exchange.
    std::function<bool(int)> getResult;
    std::function<bool(int)> setResult;
};

// Test names come from `name`; print only that when a case fails.
void PrintTo(const MisbehaviourCase& c, std::ostream* out) { *out << c.name; }

bool IsSuccess(int result) { return result == 0; }
bool IsSocketFailure(int result) { return result == kLinkSocketFailure; }
bool IsBadAnswer(int result) { return result == kLinkBadAnswer; }
// Takes every negative code. When the camera closes at once, the close races the request: either
// the send fails or the answer is found missing, and both are correct ends.
bool IsLocalFailure(int result) { return result < 0; }

class MisbehavingCamera : public testing::TestWithParam<MisbehaviourCase> {};

TEST_P(MisbehavingCamera, ExchangeEndsWithinTheBound)
{
    const auto& c = GetParam();
    // The header is chosen when the simulator starts, so each pass needs a new one. Get and set
    // then share that camera, which shows that a get that ended badly does not spoil the set after
    // it.
    for (const bool header : {false, true}) {
        auto options = c.options;
        if (header)
            options.push_back("--header");
        CamsimProcess camera(options);
        ASSERT_TRUE(camera.Ready()) << camera.Errors();
        const int h = HeaderLength(header);

        ResourceValuePtr value;
        int getResult = 0;
        EXPECT_LT(Timed([&] { getResult = NetworkResourceGet(camera.Address(), h, ".version.product.name", value); }),
                  kBoundWithSlack);
        EXPECT_TRUE(c.getResult(getResult)) << "get gave " << getResult << (header ? " with header" : "");
        // Only rows whose get succeeds have a text to compare; for the others the result code and
        // the time are the whole check.
        if (getResult == 0) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value->payload.text, "VEXO IR Camera 640") << "the pieces are joined";
        }

        const ResourceValuePtr freeze(MakeByteValue(1));
        int setResult = 0;
        EXPECT_LT(Timed([&] { setResult = NetworkResourceSet(*freeze, camera.Address(), h, ".image.state.freeze.set"); }),
                  kBoundWithSlack);
        EXPECT_TRUE(c.setResult(setResult)) << "set gave " << setResult << (header ? " with header" : "");
    }
}

// Silence gives different codes by direction: a get reports a socket failure, a set a bad answer.
// The slow rows lie on either side of the answer time limit: with a 3000 ms limit, an answer after
// 1000 ms is a success, while one after 3500 ms counts as silence and gives the same pair of codes
// as NeverAnswers.
INSTANTIATE_TEST_SUITE_P(
    Table, MisbehavingCamera,
    testing::Values(MisbehaviourCase{"NeverAnswers", {"--misbehave", "silent"}, IsSocketFailure, IsBadAnswer},
                    MisbehaviourCase{"ClosesAtOnce", {"--misbehave", "close"}, IsLocalFailure, IsLocalFailure},
                    MisbehaviourCase{"AnswersGarbage", {"--misbehave", "garbage"}, IsBadAnswer, IsBadAnswer},
                    MisbehaviourCase{"AnswersInTwoPieces", {"--misbehave", "split"}, IsSuccess, IsSuccess},
                    MisbehaviourCase{"AnswersSlowlyWithinTheBound", {"--misbehave", "slow", "--slow-ms", "1000"}, IsSuccess, IsSuccess},
                    MisbehaviourCase{"AnswersAfterTheBound", {"--misbehave", "slow", "--slow-ms", "3500"}, IsSocketFailure, IsBadAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- connecting

TEST(ResourceConnect, RefusedConnectionFailsAtOnceAndUnresolvableNameIsReported)
{
    int result = 0;
    // Nothing listens on 127.0.0.3: loopback refuses straight away.
    EXPECT_LT(Timed([&] { result = ResourceConnect("127.0.0.3"); }), kResourceConnectTimeout + 1s);
    EXPECT_EQ(result, kLinkSocketFailure);
    // A name that cannot be resolved has its own code, apart from the refused connection above.
    EXPECT_EQ(ResourceConnect(""), kLinkResolveFailure);
}

TEST(ResourceConnect, HostNameGoesThroughResolution)
{
    // "localhost" resolves locally; nothing of ours listens on 127.0.0.1:22136, so the name must
    // resolve and the connection then be refused, not be reported as unresolvable.
    const int result = ResourceConnect("localhost");
    EXPECT_NE(result, kLinkResolveFailure);
    // Should something else on the machine listen on that port, the connect succeeds and the
    // result is an open connection that has to be closed.
    ResourceClose(result);
}

TEST(ResourceSimulators, SeveralRunSideBySide)
{
    CamsimProcess first;
    CamsimProcess second({"--header"});
    ASSERT_TRUE(first.Ready() && second.Ready());
    // Checked before the exchanges, since the log counts below tell the two simulators apart only
    // if their addresses differ.
    ASSERT_NE(first.Address(), second.Address());
    ResourceValuePtr a;
    ResourceValuePtr b;
    EXPECT_EQ(NetworkResourceGet(first.Address(), 0, ".version.product.serial", a), 0);
    EXPECT_EQ(NetworkResourceGet(second.Address(), 8, ".version.product.serial", b), 0);
    // Exactly one record in each log shows that each get reached its own camera, and that neither
    // camera saw the other's request.
    EXPECT_EQ(first.LogRecords().size(), 1u);
    EXPECT_EQ(second.LogRecords().size(), 1u);
}

}  // namespace
