#include "TelnetNegotiation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string B(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Every answer one receive produces, in order (what CTelnetClient sends).
std::vector<std::string> RepliesTo(const std::string& received)
{
    std::vector<std::string> replies;
    for (const auto& command : FindTelnetCommands(received))
        if (auto reply = BuildTelnetReply(command); !reply.empty())
            replies.push_back(reply);
    return replies;
}

struct NegotiationCase {
    const char* name;
    std::string received;
    std::vector<std::string> replies;
};

// Test names come from `name`; print only that when a case fails.
void PrintTo(const NegotiationCase& c, std::ostream* out) { *out << c.name; }

class TelnetNegotiation : public testing::TestWithParam<NegotiationCase> {};

TEST_P(TelnetNegotiation, AnswersEachCommandInOrder)
{
    EXPECT_EQ(RepliesTo(GetParam().received), GetParam().replies);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TelnetNegotiation,
    testing::Values(
        NegotiationCase{"DoTerminalType", B({0xFF, 0xFD, 0x18}), {B({0xFF, 0xFB, 0x18})}},
        NegotiationCase{"TerminalTypeSend", B({0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0}), {B({0xFF, 0xFA, 0x18, 0x00, 0xFF, 0xF0})}},
        NegotiationCase{"TwoWillsInOneReceive", B({0xFF, 0xFB, 0x01, 0xFF, 0xFB, 0x03}), {B({0xFF, 0xFE, 0x01}), B({0xFF, 0xFD, 0x03})}},
        NegotiationCase{"DoNaws", B({0xFF, 0xFD, 0x1F}), {B({0xFF, 0xFC, 0x1F})}},
        NegotiationCase{"WillOther", B({0xFF, 0xFB, 0x05}), {B({0xFF, 0xFE, 0x05})}},
        NegotiationCase{"WillTerminalType", B({0xFF, 0xFB, 0x18}), {B({0xFF, 0xFD, 0x18})}},
        NegotiationCase{"WontEcho", B({0xFF, 0xFC, 0x01}), {B({0xFF, 0xFE, 0x01})}},
        NegotiationCase{"DoEcho", B({0xFF, 0xFD, 0x01}), {B({0xFF, 0xFB, 0x01})}},
        NegotiationCase{"DontSuppressGoAhead", B({0xFF, 0xFE, 0x03}), {B({0xFF, 0xFC, 0x03})}},
        NegotiationCase{"DontOther", B({0xFF, 0xFE, 0x2A}), {B({0xFF, 0xFC, 0x2A})}},
        NegotiationCase{"SubnegotiationOfOtherOption", B({0xFF, 0xFA, 0x1F, 0x01, 0xFF, 0xF0}), {}},
        NegotiationCase{"SubnegotiationIsNotSend", B({0xFF, 0xFA, 0x18, 0x00, 'x', 0xFF, 0xF0}), {}},
        NegotiationCase{"TextOnly", "login: \r\n", {}},
        NegotiationCase{"CutAfterVerb", B({0xFF, 0xFD, 0x18, 0xFF, 0xFB}), {B({0xFF, 0xFB, 0x18})}},
        NegotiationCase{"CutAfterIac", B({'a', 0xFF}), {}},
        NegotiationCase{"SubnegotiationWithoutEndStopsTheScan", B({0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xFD, 0x01}), {}},
        NegotiationCase{"EscapedDataByteIsSkipped", B({0xFF, 0xFF, 0xFD, 0x01, 0xFF, 0xFD, 0x03}), {B({0xFF, 0xFB, 0x03})}},
        NegotiationCase{"OtherIacCommandIsSkipped", B({0xFF, 0xF1, 0xFF, 0xFD, 0x03}), {B({0xFF, 0xFB, 0x03})}},
        NegotiationCase{"CommandsBetweenText", B({'h', 'i', '\r', '\n', 0xFF, 0xFB, 0x03, 'x', 0xFF, 0xFD, 0x18}),
                        {B({0xFF, 0xFD, 0x03}), B({0xFF, 0xFB, 0x18})}},
        // Option codes equal to line-end bytes are options, not line ends.
        NegotiationCase{"OptionTen", B({0xFF, 0xFD, 0x0A}), {B({0xFF, 0xFC, 0x0A})}},
        NegotiationCase{"OptionThirteen", B({0xFF, 0xFB, 0x0D, 0xFF, 0xFD, 0x03}), {B({0xFF, 0xFE, 0x0D}), B({0xFF, 0xFB, 0x03})}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelnetNegotiationRules, SubnegotiationLongerThanSeventyNineBytesStopsTheScan)
{
    std::string inside(74, 'x');  // IAC SB 24 SEND + 74 + IAC SE = 80 bytes
    const auto tooLong = B({0xFF, 0xFA, 0x18, 0x01}) + inside + B({0xFF, 0xF0, 0xFF, 0xFD, 0x03});
    EXPECT_TRUE(FindTelnetCommands(tooLong).empty());
    inside.pop_back();
    const auto longest = B({0xFF, 0xFA, 0x18, 0x01}) + inside + B({0xFF, 0xF0});
    ASSERT_EQ(FindTelnetCommands(longest).size(), 1u);
    EXPECT_EQ(FindTelnetCommands(longest)[0].size(), 79u);
}

TEST(TelnetNegotiationRules, ShortCommandsGetNoReply)
{
    EXPECT_EQ(BuildTelnetReply(B({0xFF, 0xFD})), "");
    EXPECT_EQ(BuildTelnetReply(""), "");
}

TEST(TelnetNegotiationRules, LineEndsAreNormalised)
{
    EXPECT_EQ(NormaliseTelnetText("a\r\nb\nc\r"), "a\r\nbc\r\n");
}

}  // namespace
