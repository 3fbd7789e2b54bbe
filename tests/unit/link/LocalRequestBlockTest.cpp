/*
 * Checks the layout of local request blocks and the decoding of answers placed in them. Requests
 * are built and compared byte for byte with a separately assembled expectation, up to the 512-byte
 * limit. Answers are written over the request from byte 6 on, the place where the channel leaves
 * them, and then decoded.
 */
#include "LocalBlockBytes.h"
#include "LocalRequestBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Only the first length bytes belong to the request; the rest of the fixed-size block is left out
// of the comparison.
std::vector<std::uint8_t> Head(const LocalRequestBlock& block)
{
    return {block.bytes.begin(), block.bytes.begin() + block.length};
}

TEST(LocalRequestBlock, ReadCarriesTheGetBehindTheAvcHeader)
{
    const auto block = BuildLocalReadBlock(".system.rtp.frequency");
    ASSERT_TRUE(block);
    // 21 characters of path, plus 6 header bytes, the 0x01 and the closing NUL.
    EXPECT_EQ(block->length, 21u + 8u);
    EXPECT_EQ(Head(*block), LocalBlockBytes({0x01}, ".system.rtp.frequency", {0x00}));
}

TEST(LocalRequestBlock, WriteCarriesTypePathAndValue)
{
    const ResourceValuePtr integer(MakeIntValue(50));
    const auto block = BuildLocalWriteBlock(*integer, ".system.focus.speed");
    ASSERT_TRUE(block);
    // 19 characters of path, 4 value bytes, and 9 for the header, 0x11, the type and the NUL.
    EXPECT_EQ(block->length, 19u + 9u + 4u);
    EXPECT_EQ(Head(*block), LocalBlockBytes({0x11, 0x02}, ".system.focus.speed", {0x00, 0, 0, 0, 50}));

    ResourceValue list;
    list.type = kResourceTypeList;
    const auto unsendable = BuildLocalWriteBlock(list, ".x");
    ASSERT_TRUE(unsendable);
    EXPECT_EQ(unsendable->length, 2u + 9u) << "a type that cannot be sent adds no value bytes";
}

TEST(LocalRequestBlock, RequestLargerThanTheBlockIsNotBuilt)
{
    const std::string longest(512 - 8, 'p');  // 6 header + 0x01 + path + NUL = 512
    EXPECT_TRUE(BuildLocalReadBlock(longest));
    EXPECT_FALSE(BuildLocalReadBlock(longest + "p"));

    // The value counts towards the limit too: this path would fit by itself, but not with 600
    // characters of text.
    const ResourceValuePtr text(MakeStringValue(std::string(600, 't')));
    EXPECT_FALSE(BuildLocalWriteBlock(*text, ".image.sysimg.textComments.description"));
}

struct LocalAnswerCase {
    const char* name;
    std::vector<std::uint8_t> answer;  // from byte 6
    std::uint8_t type;                 // 0: no value
    std::int32_t integer;
    bool refusal;
};

// Test names come from `name`; print only that when a case fails.
void PrintTo(const LocalAnswerCase& c, std::ostream* out) { *out << c.name; }

class LocalAnswer : public testing::TestWithParam<LocalAnswerCase> {};

TEST_P(LocalAnswer, DecodesFromByteSix)
{
    const auto& c = GetParam();
    auto block = BuildLocalReadBlock(".x").value();
    // Wipes the request left behind the header, so that a short answer is followed by zeros and
    // not by remains of the path.
    std::fill(block.bytes.begin() + 6, block.bytes.end(), 0);
    std::copy(c.answer.begin(), c.answer.end(), block.bytes.begin() + 6);
    const auto value = DecodeLocalValueAnswer(block);
    // Checked before the early return, so that cases without a value are tested for refusal as
    // well.
    EXPECT_EQ(IsLocalRefusal(block), c.refusal);
    if (c.type == 0) {
        EXPECT_EQ(value, nullptr);
        return;
    }
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, c.type);
    // A text keeps its content in payload.text, so there is no number to compare.
    if (c.type != kResourceTypeText) {
        EXPECT_EQ(value->payload.integer, c.integer);
    }
}

// A byte value is signed, so 0xFF decodes to -1. A list is not taken although it starts with 0x02
// like the accepted values, and a block that still holds the request (0x01 first) gives neither a
// value nor a refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalAnswer,
    testing::Values(LocalAnswerCase{"Integer", {0x02, 0x02, 0, 0, 0, 1}, kResourceTypeInt, 1, false},
                    LocalAnswerCase{"Byte", {0x02, 0x01, 0xFF}, kResourceTypeByte, -1, false},
                    LocalAnswerCase{"Text", {0x02, 0x04, 'a', 0}, kResourceTypeText, 0, false},
                    LocalAnswerCase{"ListsAreNotTaken", {0x02, 0x05, 'a', 0}, 0, 0, false},
                    LocalAnswerCase{"UnknownType", {0x02, 0x08, 1}, 0, 0, false},
                    LocalAnswerCase{"Error", {0xFF, 0xAA}, 0, 0, true},
                    LocalAnswerCase{"RequestStillInBlock", {0x01, '.', 'x', 0}, 0, 0, false},
                    LocalAnswerCase{"NoAnswerAllZero", {}, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
