/*
 * Runs received byte strings through the telnet command finder and the reply builder, then through
 * the memory that limits a connection to one answer per distinct command. The first table has no
 * state: the same command would get the same reply each time. The second keeps one
 * TelnetAnswerMemory across several receives and looks at what is written for each. Further tests
 * pin the longest subnegotiation, line-end handling, the total written under a flood, and the
 * reset for a new connection.
 */
#include "TelnetNegotiation.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Builds the string from a byte list because commands can contain zero bytes, at which a plain C
// literal would be cut short.
std::string B(std::initializer_list<unsigned char> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Every answer one receive produces, in order (what CTelnetClient sends).
std::vector<std::string> RepliesTo(const std::string& received)
{
    std::vector<std::string> replies;
    // A command that gets no reply leaves no entry, so an empty result covers both "nothing found"
    // and "found but not answered".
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

// The verbs are FB WILL, FC WONT, FD DO and FE DONT, each behind FF. DO is answered with WILL for
// options 0x18, 0x01 and 0x03 and with WONT for the others tried; WILL is answered with DO for
// 0x18 and 0x03, otherwise DONT. Option 0x01 thus depends on the direction: DO gives WILL, but
// WILL gives DONT. WONT and DONT are met with DONT and WONT. A terminal-type SEND (18 01) is
// answered by 18 00 with an empty name.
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
    // Empty also means that the complete DO 3 behind the overlong block is not found: the scan
    // ends there and does not resume after it.
    EXPECT_TRUE(FindTelnetCommands(tooLong).empty());
    // One byte fewer makes 4 + 73 + 2 = 79, the longest block still returned as a command.
    inside.pop_back();
    const auto longest = B({0xFF, 0xFA, 0x18, 0x01}) + inside + B({0xFF, 0xF0});
    ASSERT_EQ(FindTelnetCommands(longest).size(), 1u);
    EXPECT_EQ(FindTelnetCommands(longest)[0].size(), 79u);
}

TEST(TelnetNegotiationRules, ShortCommandsGetNoReply)
{
    // Without an option byte there is nothing to accept or refuse, so the builder returns an empty
    // string instead of a partial reply.
    EXPECT_EQ(BuildTelnetReply(B({0xFF, 0xFD})), "");
    EXPECT_EQ(BuildTelnetReply(""), "");
}

TEST(TelnetNegotiationRules, LineEndsAreNormalised)
{
    // The pair \r\n stays, a lone \n disappears and joins "b" to "c", and a lone \r is completed
    // to \r\n.
    EXPECT_EQ(NormaliseTelnetText("a\r\nb\nc\r"), "a\r\nbc\r\n");
}

// ---------------------------------------------------------------- answered once per connection

// The write a connection makes for each receive, in order.
std::vector<std::string> WritesFor(TelnetAnswerMemory& memory, const std::vector<std::string>& receives)
{
    std::vector<std::string> writes;
    for (const auto& received : receives) {
        const auto found = FindTelnetCommands(received);
        std::deque<std::string> commands(found.begin(), found.end());
        // Pushed even when empty, which keeps the writes aligned with the receives by index.
        writes.push_back(memory.TakeAnswers(commands));
        // The queue is drained even when its commands are repeats or get no answer; leftovers
        // would otherwise be handled again with the next receive.
        EXPECT_TRUE(commands.empty());
    }
    return writes;
}

struct MemoryCase {
    const char* name;
    std::vector<std::string> receives;
    std::vector<std::string> writes;  // one per receive, empty when nothing is written
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class TelnetAnswersOnce : public testing::TestWithParam<MemoryCase> {};

TEST_P(TelnetAnswersOnce, WritesEachAnswerOnceInOneWritePerReceive)
{
    // A fresh memory per row stands for one new connection, so rows cannot influence each other.
    TelnetAnswerMemory memory;
    EXPECT_EQ(WritesFor(memory, GetParam().receives), GetParam().writes);
}

// What is remembered is the verb together with the option: DO 1 and then DONT 1 are both answered,
// while a second DO 0x18 gives an empty write. A subnegotiation that got no reply does not use up
// the later answer to SEND.
INSTANTIATE_TEST_SUITE_P(
    Table, TelnetAnswersOnce,
    testing::Values(
        MemoryCase{"AnswersOfOneReceiveInOneWrite", {B({0xFF, 0xFB, 0x01, 0xFF, 0xFB, 0x03})},
                   {B({0xFF, 0xFE, 0x01, 0xFF, 0xFD, 0x03})}},
        MemoryCase{"RepeatInOneReceive", {B({0xFF, 0xFD, 0x18, 0xFF, 0xFD, 0x18, 0xFF, 0xFD, 0x18})},
                   {B({0xFF, 0xFB, 0x18})}},
        MemoryCase{"RepeatInALaterReceive", {B({0xFF, 0xFD, 0x18}), B({0xFF, 0xFD, 0x18})}, {B({0xFF, 0xFB, 0x18}), ""}},
        MemoryCase{"OtherVerbOfTheSameOption", {B({0xFF, 0xFD, 0x01}), B({0xFF, 0xFE, 0x01})},
                   {B({0xFF, 0xFB, 0x01}), B({0xFF, 0xFC, 0x01})}},
        MemoryCase{"SubnegotiationOnce", {B({0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0, 0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0})},
                   {B({0xFF, 0xFA, 0x18, 0x00, 0xFF, 0xF0})}},
        MemoryCase{"UnansweredSubnegotiationDoesNotCount",
                   {B({0xFF, 0xFA, 0x18, 0x00, 0xFF, 0xF0}), B({0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0})},
                   {"", B({0xFF, 0xFA, 0x18, 0x00, 0xFF, 0xF0})}},
        MemoryCase{"TextOnly", {"login: "}, {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TelnetAnswerMemoryRules, AFloodOfEveryCommandIsAnsweredWithAFewKilobytesInAll)
{
    std::string block;
    // The range includes option 255, whose code equals the FF that starts a command. The expected
    // total counts its four replies, so the finder must take that byte as an option.
    for (int option = 0; option < 256; ++option)
        for (const unsigned char verb : {0xFD, 0xFB, 0xFE, 0xFC})
            block += B({0xFF, verb, static_cast<unsigned char>(option)});
    block += B({0xFF, 0xFA, 0x18, 0x01, 0xFF, 0xF0});
    TelnetAnswerMemory memory;
    std::size_t written = 0;
    for (int round = 0; round < 100; ++round)
        for (const auto& write : WritesFor(memory, {block}))
            written += write.size();
    // Four verbs times 256 options times 3 bytes is 3072, plus 6 for the terminal-type reply,
    // makes 3078. That is the sum over all 100 rounds, so the 99 after the first write nothing.
    EXPECT_EQ(written, 4u * 256 * 3 + 6);
}

TEST(TelnetAnswerMemoryRules, ANewConnectionIsAnsweredAgain)
{
    TelnetAnswerMemory memory;
    const auto doTerminalType = B({0xFF, 0xFD, 0x18});
    EXPECT_EQ(WritesFor(memory, {doTerminalType, doTerminalType}), (std::vector<std::string>{B({0xFF, 0xFB, 0x18}), ""}));
    // The memory object outlives the connection here; without this call the next DO 0x18 would be
    // taken for a repeat and give an empty write.
    memory.Forget();
    EXPECT_EQ(WritesFor(memory, {doTerminalType}), std::vector<std::string>{B({0xFF, 0xFB, 0x18})});
}

}  // namespace
