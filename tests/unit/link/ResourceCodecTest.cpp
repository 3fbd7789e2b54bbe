/*
 * Checks the byte layout of login, get and set requests, the decoding of their answers, and the
 * decision whether a receive has to go on. Tables of cases feed parameterised suites: a row
 * carries the input bytes and the expected outcome, and one short body per suite makes the
 * comparison. Request rows run the encoder while the table is built, whereas answer rows hold raw
 * bytes that the body decodes. Header length 0 means a bare message and 8 a message behind a frame
 * header, so many layouts appear in both forms. Separate tests cover rules that do not fit a row,
 * such as a failed decode keeping the old value.
 */
#include "LinkResult.h"
#include "ResourceCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Bytes = ResourceBytes;

// Joins the parts in order, so an expected message can mix raw bytes with Text() and still read
// field by field.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Adds no terminating NUL. Rows whose layout has one append {0} themselves, while the login fields
// carry a length byte in front instead.
Bytes Text(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

// First half of the eight-byte frame header. The rows append the other half, the message length as
// four big-endian bytes, which does not count the header: LoginWithHeader has 2 + 4 + 1 + 5 = 12.
const Bytes kHeaderMark{0xFE, 0x00, 0x00, 0x00};

// ---------------------------------------------------------------- requests

struct RequestCase {
    const char* name;
    // Already encoded when the row is built, which lets login, get and set requests share one test
    // body that knows nothing of the encoders.
    Bytes actual;
    Bytes expected;
};

// Test names come from `name`; print only that when a case fails.
void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }

class RequestEncoding : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestEncoding, MatchesTheWireLayout)
{
    EXPECT_EQ(GetParam().actual, GetParam().expected);
}

// Takes ownership of `value`, so a row can pass the result of a Make...Value call directly; it is
// released once the request is encoded. A refused value becomes an empty message, which matches no
// row and therefore shows up as a failure.
Bytes SetOf(int headerLength, ResourceValue* value, std::string_view path)
{
    ResourceValuePtr owned(value);
    return EncodeSetRequest(headerLength, *owned, path).value_or(Bytes{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, RequestEncoding,
    testing::Values(
        RequestCase{"LoginDefaultPassword", EncodeLoginRequest(0, "root", "7qumz"),
                    Concat({{0xD0, 0x04}, Text("root"), {0x05}, Text("7qumz")})},
        RequestCase{"LoginWithHeader", EncodeLoginRequest(8, "root", "7qumz"),
                    Concat({kHeaderMark, {0, 0, 0, 12, 0xD0, 0x04}, Text("root"), {0x05}, Text("7qumz")})},
        RequestCase{"GetWithHeader", EncodeGetRequest(8, ".version.product.name"),
                    Concat({kHeaderMark, {0, 0, 0, 0x17, 0x01}, Text(".version.product.name"), {0}})},
        RequestCase{"GetWithoutHeader", EncodeGetRequest(0, ".a"), Concat({{0x01}, Text(".a"), {0}})},
        RequestCase{"SetReal", SetOf(0, MakeDoubleValue(1.0), ".r"),
                    Concat({{0x11, 0x03}, Text(".r"), {0, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}})},
        RequestCase{"SetInt", SetOf(0, MakeIntValue(22136), ".i"),
                    Concat({{0x11, 0x02}, Text(".i"), {0, 0x00, 0x00, 0x56, 0x78}})},
        RequestCase{"SetNegativeInt", SetOf(0, MakeIntValue(-50), ".i"),
                    Concat({{0x11, 0x02}, Text(".i"), {0, 0xFF, 0xFF, 0xFF, 0xCE}})},
        RequestCase{"SetByteMinusOne", SetOf(0, MakeByteValue(-1), ".b"),
                    Concat({{0x11, 0x01}, Text(".b"), {0, 0xFF}})},
        RequestCase{"SetText", SetOf(0, MakeStringValue("bt -u"), ".t"),
                    Concat({{0x11, 0x04}, Text(".t"), {0}, Text("bt -u"), {0}})},
        RequestCase{"SetWideLittleEndian", SetOf(0, MakeWideStringValue(u"A\u00e9\u20ac"), ".w"),
                    Concat({{0x11, 0x07}, Text(".w"), {0, 0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20, 0x00, 0x00}})},
        RequestCase{"SetWithHeaderCountsWholeMessage", SetOf(8, MakeByteValue(1), ".image.state.freeze.set"),
                    Concat({kHeaderMark, {0, 0, 0, 3 + 23 + 1, 0x11, 0x01}, Text(".image.state.freeze.set"), {0, 1}})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RequestEncodingRules, ValueOfAListTypeCannotBeSent)
{
    ResourceValue list;
    list.type = kResourceTypeList;
    EXPECT_FALSE(EncodeSetRequest(0, list, ".x").has_value());
    // A type number outside the known ones is refused like the list type, and the frame header
    // makes no difference to that.
    list.type = 9;
    EXPECT_FALSE(EncodeSetRequest(8, list, ".x").has_value());
}

TEST(RequestEncodingRules, OverlongPasswordNeverAnnouncesFewerBytesThanFollow)
{
    const std::string password(300, 'p');
    const auto request = EncodeLoginRequest(0, "root", password);
    // The 3 is the command byte and two length bytes, the 4 is "root", and the password is cut
    // from 300 to 255 characters, the largest count one byte can state. Merely narrowing the
    // length would announce 300 - 256 = 44 bytes with 300 following.
    ASSERT_EQ(request.size(), 3u + 4u + 255u);
    // The index skips the command byte, the name length and the four characters of the name.
    EXPECT_EQ(request[2 + 4], 255) << "the password length byte";
}

// ---------------------------------------------------------------- value answers

struct ValueAnswerCase {
    const char* name;
    int headerLength;
    Bytes answer;
    int expectedResult;
    std::uint8_t expectedType;  // 0: no value delivered
    // Defaults let a row stop after the member its type uses. The body compares just that member,
    // so the placeholders before it, such as the 0, 0 in the text rows, have no effect.
    std::int32_t integer = 0;
    double real = 0;
    std::string text = {};
    std::u16string wide = {};
};

void PrintTo(const ValueAnswerCase& c, std::ostream* out) { *out << c.name; }

class ValueAnswerDecoding : public testing::TestWithParam<ValueAnswerCase> {};

TEST_P(ValueAnswerDecoding, GivesTheResultAndValue)
{
    const auto& c = GetParam();
    ResourceValuePtr value;
    EXPECT_EQ(DecodeValueAnswer(c.answer, c.headerLength, value), c.expectedResult);
    // Type 0 covers bad answers and camera error codes alike, including FF 00, where the result is
    // 0 and there is still no value. A result of 0 alone therefore does not permit reading the
    // value.
    if (c.expectedType == 0) {
        EXPECT_EQ(value, nullptr);
        return;
    }
    // Has to be an ASSERT, because the lines below dereference the pointer.
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, c.expectedType);
    switch (c.expectedType) {
    case kResourceTypeByte:
    // A byte is delivered sign-extended in the same payload member as an int, which is why 0xFF is
    // expected as -1 and not 255.
    case kResourceTypeInt: EXPECT_EQ(value->payload.integer, c.integer); break;
    case kResourceTypeReal: EXPECT_EQ(value->payload.real, c.real); break;
    case kResourceTypeText: EXPECT_EQ(std::string(value->payload.text), c.text); break;
    case kResourceTypeWideText: EXPECT_EQ(std::u16string(value->payload.wideText), c.wide); break;
    }
}

// Its length field is zero although messages follow it. The decoding rows thus also show that such
// a header neither shortens a value nor makes the answer bad: ListBehindHeader still yields three
// lines.
const Bytes kAnyHeader{0xFE, 0, 0, 0, 0, 0, 0, 0};

// A value answer is 0x02, the type and the value; 0xFF and a code is an error whose code becomes
// the result, so 0xAA gives 170. List items end in NUL and are joined by line feeds, with none
// after the last: 61 00 62 00 63 00 becomes "a\nb\nc". Wide text stops at its first zero unit, so
// the 42 00 behind it is dropped. Numbers with too few bytes are bad answers, while a narrow text
// lacking its NUL is accepted up to the last byte.
INSTANTIATE_TEST_SUITE_P(
    Table, ValueAnswerDecoding,
    testing::Values(
        ValueAnswerCase{"ListBecomesLines", 0, {0x02, 0x05, 0x61, 0, 0x62, 0, 0x63, 0}, 0, kResourceTypeText, 0, 0, "a\nb\nc"},
        ValueAnswerCase{"ListBehindHeader", 8, Concat({kAnyHeader, {0x02, 0x05, 0x61, 0, 0x62, 0, 0x63, 0}}), 0, kResourceTypeText, 0, 0, "a\nb\nc"},
        ValueAnswerCase{"ListTypeSix", 0, {0x02, 0x06, 0x61, 0, 0x62, 0}, 0, kResourceTypeText, 0, 0, "a\nb"},
        ValueAnswerCase{"ByteFFIsMinusOne", 0, {0x02, 0x01, 0xFF}, 0, kResourceTypeByte, -1},
        ValueAnswerCase{"IntBigEndian", 0, {0x02, 0x02, 0x00, 0x00, 0x56, 0x78}, 0, kResourceTypeInt, 22136},
        ValueAnswerCase{"IntNegative", 0, {0x02, 0x02, 0xFF, 0xFF, 0xFF, 0xCE}, 0, kResourceTypeInt, -50},
        ValueAnswerCase{"RealBigEndian", 0, {0x02, 0x03, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, 0, kResourceTypeReal, 0, 1.0},
        ValueAnswerCase{"Text", 8, Concat({kAnyHeader, {0x02, 0x04}, Text("VEXO 640"), {0}}), 0, kResourceTypeText, 0, 0, "VEXO 640"},
        ValueAnswerCase{"EmptyText", 0, {0x02, 0x04, 0x00}, 0, kResourceTypeText, 0, 0, ""},
        ValueAnswerCase{"UnterminatedTextEndsAtLastByte", 0, {0x02, 0x04, 0x61, 0x62}, 0, kResourceTypeText, 0, 0, "ab"},
        ValueAnswerCase{"WideLittleEndian", 0, {0x02, 0x07, 0x41, 0x00, 0xAC, 0x20, 0x00, 0x00, 0x42, 0x00}, 0, kResourceTypeWideText, 0, 0, "", u"A\u20ac"},
        ValueAnswerCase{"WideOddByteDropped", 0, {0x02, 0x07, 0x41, 0x00, 0x42}, 0, kResourceTypeWideText, 0, 0, "", u"A"},
        ValueAnswerCase{"ErrorCodeIsResult", 0, {0xFF, 0xAA}, 170, 0},
        ValueAnswerCase{"ErrorBehindHeader", 8, Concat({kAnyHeader, {0xFF, 0xA0}}), 160, 0},
        ValueAnswerCase{"ErrorZeroIsSuccessWithoutValue", 0, {0xFF, 0x00}, 0, 0},
        ValueAnswerCase{"ErrorWithoutCode", 0, {0xFF}, kLinkBadAnswer, 0},
        ValueAnswerCase{"ShortInt", 0, {0x02, 0x02, 0x00, 0x01}, kLinkBadAnswer, 0},
        ValueAnswerCase{"ShortReal", 0, {0x02, 0x03, 0x3F}, kLinkBadAnswer, 0},
        ValueAnswerCase{"TypeWithoutValue", 0, {0x02, 0x04}, kLinkBadAnswer, 0},
        ValueAnswerCase{"UnknownType", 0, {0x02, 0x09, 0x01}, kLinkBadAnswer, 0},
        ValueAnswerCase{"SetAnswerToGet", 0, {0x12, 0x00}, kLinkBadAnswer, 0},
        ValueAnswerCase{"Empty", 0, {}, kLinkBadAnswer, 0},
        ValueAnswerCase{"OnlyHeader", 8, kAnyHeader, kLinkBadAnswer, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueAnswerDecodingRules, FailureLeavesTheValueUntouched)
{
    // Starts with a recognisable value so that the test can tell a pointer left alone from one
    // that was reset or replaced.
    ResourceValuePtr value(MakeIntValue(7));
    const Bytes garbage{0x42, 0x41, 0x44};
    EXPECT_EQ(DecodeValueAnswer(garbage, 0, value), kLinkBadAnswer);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->payload.integer, 7);
}

// ---------------------------------------------------------------- login and set answers

struct AcceptAnswerCase {
    const char* name;
    int headerLength;
    // Login and set answers go through the same decoder and differ in this first byte alone, so
    // the caller has to name the one it waits for; the other one counts as a bad answer.
    std::uint8_t acceptCode;
    Bytes answer;
    int expected;
};

void PrintTo(const AcceptAnswerCase& c, std::ostream* out) { *out << c.name; }

class AcceptAnswerDecoding : public testing::TestWithParam<AcceptAnswerCase> {};

TEST_P(AcceptAnswerDecoding, GivesTheResult)
{
    const auto& c = GetParam();
    EXPECT_EQ(DecodeAcceptAnswer(c.answer, c.headerLength, c.acceptCode), c.expected);
}

// Acceptance needs the expected code followed by zero. A non-zero second byte is not passed on as
// an error code: 12 01 gives kLinkBadAnswer, whereas FF AA gives 170. FF 00 yields 0 and so cannot
// be told from an acceptance.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptAnswerDecoding,
    testing::Values(
        AcceptAnswerCase{"SetAccepted", 0, kSetAccepted, {0x12, 0x00}, 0},
        AcceptAnswerCase{"SetAcceptedBehindHeader", 8, kSetAccepted, Concat({kAnyHeader, {0x12, 0x00}}), 0},
        AcceptAnswerCase{"SetWithNonZeroCode", 0, kSetAccepted, {0x12, 0x01}, kLinkBadAnswer},
        AcceptAnswerCase{"SetRefusedLogin", 0, kSetAccepted, {0xFF, 0xAA}, 170},
        AcceptAnswerCase{"SetErrorZeroIsAccepted", 0, kSetAccepted, {0xFF, 0x00}, 0},
        AcceptAnswerCase{"LoginAccepted", 0, kLoginAccepted, {0xD1, 0x00}, 0},
        AcceptAnswerCase{"LoginAnswerToSet", 0, kSetAccepted, {0xD1, 0x00}, kLinkBadAnswer},
        AcceptAnswerCase{"OneByte", 0, kSetAccepted, {0x12}, kLinkBadAnswer},
        AcceptAnswerCase{"Nothing", 0, kLoginAccepted, {}, kLinkBadAnswer},
        AcceptAnswerCase{"HeaderWithoutMessage", 8, kSetAccepted, kAnyHeader, kLinkBadAnswer}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- completeness

struct CompletenessCase {
    const char* name;
    int headerLength;
    Bytes received;
    AnswerProgress progress;
};

void PrintTo(const CompletenessCase& c, std::ostream* out) { *out << c.name; }

class AnswerCompleteness : public testing::TestWithParam<CompletenessCase> {};

TEST_P(AnswerCompleteness, TellsWhetherToReadOn)
{
    const auto& c = GetParam();
    EXPECT_EQ(AnswerProgressOf(c.received, c.headerLength), c.progress);
}

constexpr auto kMore = AnswerProgress::Incomplete;
constexpr auto kWhole = AnswerProgress::Complete;
constexpr auto kUntilEnd = AnswerProgress::UntilEnd;
// A NUL ends one item and not the list, so only silence on the line suggests that no further item
// is coming.
constexpr auto kAfterQuiet = AnswerProgress::WholeAfterQuiet;
// Pairs with the decoder row UnterminatedTextEndsAtLastByte, which accepts the same kind of text
// without its NUL.
constexpr auto kAtClose = AnswerProgress::WholeAtClose;

// The answer's own layout decides first: 12 00 is whole even if the header claims 0x3E8 = 1000
// bytes, and an unterminated text is incomplete even if the header claims fewer bytes than have
// arrived. Wide terminators are looked for in whole units: 00 41 00 is the unit 0x4100 plus half
// of another, not an end. Unknown types and garbage count as whole, so that reading stops and the
// decoder can report kLinkBadAnswer.
INSTANTIATE_TEST_SUITE_P(
    Table, AnswerCompleteness,
    testing::Values(
        CompletenessCase{"HeaderOnly", 8, {0xFE, 0, 0, 0, 0, 0, 0, 2}, kMore},
        CompletenessCase{"PartOfHeader", 8, {0xFE, 0, 0}, kMore},
        CompletenessCase{"HeaderAndHalfTheMessage", 8, {0xFE, 0, 0, 0, 0, 0, 0, 6, 0x02, 0x02, 0x00}, kMore},
        CompletenessCase{"HeaderAndWholeMessage", 8, {0xFE, 0, 0, 0, 0, 0, 0, 2, 0x12, 0x00}, kWhole},
        // A header filled loosely does not override the answer's own layout.
        CompletenessCase{"OverstatedHeaderOnAnAccept", 8, {0xFE, 0, 0, 0, 0, 0, 3, 0xE8, 0x12, 0x00}, kWhole},
        CompletenessCase{"OverstatedHeaderOnATerminatedText", 8, {0xFE, 0, 0, 0, 0, 0, 3, 0xE8, 0x02, 0x04, 0x61, 0x00}, kWhole},
        CompletenessCase{"UnderstatedHeaderOnAText", 8, {0xFE, 0, 0, 0, 0, 0, 0, 2, 0x02, 0x04, 0x61}, kMore},
        CompletenessCase{"HugeHeaderOnAnInt", 8, {0xFE, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x02, 0, 0, 0, 1}, kWhole},
        // Lists have no end marker of their own: a plausible header marks it.
        CompletenessCase{"ListShorterThanItsHeader", 8, {0xFE, 0, 0, 0, 0, 0, 0, 6, 0x02, 0x05, 0x61, 0x00}, kMore},
        CompletenessCase{"ListAsLongAsItsHeader", 8, {0xFE, 0, 0, 0, 0, 0, 0, 4, 0x02, 0x05, 0x61, 0x00}, kWhole},
        CompletenessCase{"ListWithImplausibleHeader", 8, {0xFE, 0, 0, 0, 0xFF, 0, 0, 0, 0x02, 0x05, 0x61, 0x00}, kUntilEnd},
        CompletenessCase{"ListWithHeaderBelowAListAnswer", 8, {0xFE, 0, 0, 0, 0, 0, 0, 2, 0x02, 0x05, 0x61}, kUntilEnd},
        CompletenessCase{"Nothing", 0, {}, kMore},
        CompletenessCase{"HalfAnError", 0, {0xFF}, kMore},
        CompletenessCase{"Error", 0, {0xFF, 0xAA}, kWhole},
        CompletenessCase{"HalfAnInt", 0, {0x02, 0x02, 0x00, 0x00}, kMore},
        CompletenessCase{"WholeInt", 0, {0x02, 0x02, 0x00, 0x00, 0x00, 0x01}, kWhole},
        CompletenessCase{"TypeNotYetHere", 0, {0x02}, kMore},
        // Without frame header a text the camera closes before its NUL ends at the last byte;
        // with one it is cut short.
        CompletenessCase{"TextWithoutTerminatorEndsAtClose", 0, {0x02, 0x04, 0x61}, kAtClose},
        CompletenessCase{"TextWithoutTerminatorFramed", 8, {0xFE, 0, 0, 0, 0, 0, 0, 3, 0x02, 0x04, 0x61}, kMore},
        CompletenessCase{"TextWithTerminator", 0, {0x02, 0x04, 0x61, 0x00}, kWhole},
        // Without frame header a list whose bytes end with a NUL is whole after a quiet gap; one
        // that stops inside an item waits for the close or the time limit.
        CompletenessCase{"ListEndingInNulWholeAfterQuietGap", 0, {0x02, 0x05, 0x61, 0x00}, kAfterQuiet},
        CompletenessCase{"ListTypeSixEndingInNul", 0, {0x02, 0x06, 0x61, 0x00, 0x62, 0x00}, kAfterQuiet},
        CompletenessCase{"ListInsideAnItem", 0, {0x02, 0x05, 0x61, 0x00, 0x62}, kUntilEnd},
        CompletenessCase{"ListWithoutItems", 0, {0x02, 0x05}, kUntilEnd},
        CompletenessCase{"WideWithoutTerminator", 0, {0x02, 0x07, 0x41, 0x00}, kMore},
        CompletenessCase{"WideHighZeroIsNotTerminator", 0, {0x02, 0x07, 0x00, 0x41, 0x00}, kMore},
        CompletenessCase{"WideTerminated", 0, {0x02, 0x07, 0x41, 0x00, 0x00, 0x00}, kWhole},
        CompletenessCase{"UnknownTypeIsDecodedAsItStands", 0, {0x02, 0x09, 0x01}, kWhole},
        CompletenessCase{"GarbageIsDecodedAsItStands", 0, {0x42}, kWhole}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnswerDecodingRules, AListIsCutToItsPlausibleHeaderLength)
{
    // The header's 4 covers 02 05 61 00, which leaves 62 00 outside the message. Without the cut
    // the text would be "a\nb".
    const Bytes answer{0xFE, 0, 0, 0, 0, 0, 0, 4, 0x02, 0x05, 0x61, 0x00, 0x62, 0x00};
    ResourceValuePtr value;
    ASSERT_EQ(DecodeValueAnswer(answer, 8, value), 0);
    EXPECT_STREQ(value->payload.text, "a");
}

}  // namespace
