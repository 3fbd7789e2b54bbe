// Raw AV/C commands through FCP: the frame and event rules as tables, and the exchange against a
// fake firewire-cdev kernel with a fake clock (nobody waits). Every exchange prints its result.
#include "FakeFirewireCdev.h"

#include "FcpFrame.h"
#include "FirewireCaptureDevices.h"
#include "FirewireFcp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;
using Fake = FakeFirewireCdev;

// A read of ".system.rtp.frequency" as the local channel builds it (23 + 6 bytes).
Bytes ReadCommand()
{
    // Seven bytes ahead of the path, 21 characters and the closing zero make 29, which is no
    // multiple of four and so makes the transport pad the write.
    Bytes frame{0x00, 0x38, 0x00, 0x00, 0x5C, 0x2E, 0x01};
    const std::string path = ".system.rtp.frequency";
    frame.insert(frame.end(), path.begin(), path.end());
    frame.push_back(0x00);
    return frame;
}
// Both answers repeat bytes 1 to 5 of ReadCommand (38 00 00 5C 2E), by which they are matched to
// it. The first byte sets them apart: 0F is interim, 09 is final.
const Bytes kInterim{0x0F, 0x38, 0x00, 0x00, 0x5C, 0x2E, 0x01, '.', 's'};
const Bytes kFinal{0x09, 0x38, 0x00, 0x00, 0x5C, 0x2E, 0x02, 0x02, 0x00, 0x00, 0x00, 0x01};

std::string ResultText(int result)
{
    // Failures are negative errno values, so the sign is turned for strerror.
    return result == 0 ? "0 (response in the block)" : std::to_string(result) + " (" + std::strerror(-result) + ")";
}

// One run of the transport against the fake kernel. The fake keeps a reference to kernel, so a
// test scripts kernel before Run and reads the recorded calls from it afterwards, when the
// transport is already gone.
struct Exchange {
    Fake::State kernel;
    std::array<std::uint8_t, 512> block{};
    // Starts as neither success nor a negative errno, so an opening that fails without setting it
    // would show up as 1.
    int openStatus = 1;

    // Gives the opening status if there is no transport, otherwise the result of the exchange. The
    // block serves both directions: the command lies at its front and the response is read from
    // the same place.
    int Run(const char* what, Bytes command = ReadCommand())
    {
        // The copy has no bound of its own: a command may have at most the 512 bytes of the block.
        std::copy(command.begin(), command.end(), block.begin());
        // The transport reads the time that the fake's ReadEvent moves on, so waits of several
        // seconds pass at once and both sides agree on the time left.
        auto transport = FirewireFcp::Over(std::make_unique<Fake>(kernel), openStatus, [this] { return kernel.now; });
        if (!transport)
            return openStatus;
        const int result = transport->SendRawCommand(static_cast<std::uint32_t>(command.size()), block);
        std::printf("[avc fcp] %-52s -> %s\n", what, ResultText(result).c_str());
        return result;
    }
    Bytes Front(std::size_t count) const { return {block.begin(), block.begin() + count}; }
};

TEST(FirewireFcp, CommandGoesToTheCommandRegisterAndTheFinalResponseReplacesTheBlock)
{
    Exchange x;
    // The completion only says that the write arrived. It does not end the exchange, which goes on
    // reading until the response with handle 41.
    x.kernel.events = {{milliseconds(1), Fake::WriteDone(RCODE_COMPLETE, FirewireFcp::kCommandClosure)},
                       {milliseconds(20), Fake::IncomingWrite(kFinal, 41)}};
    ASSERT_EQ(x.Run("final response"), 0);

    ASSERT_EQ(x.kernel.allocations, 1);
    ASSERT_EQ(x.kernel.writes.size(), 1u);
    const Fake::Write& sent = x.kernel.writes[0];
    EXPECT_EQ(sent.offset, 0xFFFFF0000B00ull);
    EXPECT_EQ(sent.generation, 5u);
    Bytes expected = ReadCommand();  // 29 bytes, header 00 38 00 00 5C 2E included...
    expected.resize(32, 0);          // ...padded to whole quadlets
    EXPECT_EQ(sent.data, expected);
    EXPECT_EQ(x.Front(kFinal.size()), kFinal);
    // The command filled bytes 0 to 28 and the response has 12 bytes, so zeros from byte 12 on
    // show that the rest of the command was cleared and cannot be taken for part of the answer.
    EXPECT_TRUE(std::all_of(x.block.begin() + kFinal.size(), x.block.end(), [](auto b) { return b == 0; }));
    EXPECT_EQ(x.kernel.released, (std::vector<std::uint32_t>{41}));
    EXPECT_EQ(x.kernel.waits.front(), 1000);
}

TEST(FirewireFcp, WaitsForTheFinalResponseAfterAnInterimOneWithinItsBounds)
{
    struct Case {
        const char* name;
        std::vector<Fake::Scripted> events;
        int result;
        // The limit given to each read, in ms. An interim answer starts a new limit of 5000
        // counted from its own arrival: after 50 ms the next wait is 5000, not 4950 and not the
        // 950 left of the first second.
        std::vector<long> waits;
    };
    // In the last case the fake takes the wait of 1000 off the 1200, moves the clock on and
    // reports a timeout. The answer stays queued with 200 ms to go, and the transport must not
    // read again to fetch it.
    const Case cases[] = {
        {"interim, final 3 s later",
         {{milliseconds(50), Fake::IncomingWrite(kInterim, 1)}, {milliseconds(3000), Fake::IncomingWrite(kFinal, 2)}},
         0,
         {1000, 5000}},
        {"interim, then nothing for 5 s",
         {{milliseconds(50), Fake::IncomingWrite(kInterim, 1)}},
         -ETIMEDOUT,
         {1000, 5000}},
        {"no response at all within 1 s", {}, -ETIMEDOUT, {1000}},
        {"final response after 1.2 s without interim",
         {{milliseconds(1200), Fake::IncomingWrite(kFinal, 1)}},
         -ETIMEDOUT,
         {1000}},
    };
    for (const Case& c : cases) {
        Exchange x;
        // The fake moves the bytes out and pops the events it delivers, so each run works on its
        // own copy of the script.
        x.kernel.events.assign(c.events.begin(), c.events.end());
        const Bytes command = ReadCommand();
        EXPECT_EQ(x.Run(c.name), c.result) << c.name;
        // Comparing the whole list also shows that no read follows the one that timed out.
        EXPECT_EQ(x.kernel.waits, c.waits) << c.name;
        if (c.result == 0)
            EXPECT_EQ(x.Front(kFinal.size()), kFinal) << c.name;
        else
            EXPECT_EQ(x.Front(command.size()), command) << c.name;  // the request stays
    }
}

TEST(FirewireFcp, WritesThatAreNotOurCamerasAnswerAreReleasedAndPassedOver)
{
    // Each altered copy differs from kFinal in a single byte, so its refusal can only come from
    // that byte.
    Bytes otherOpcode = kFinal;
    otherOpcode[2] = 0x02;
    Bytes otherCompany = kFinal;
    otherCompany[5] = 0x2F;
    Bytes aCommand = kFinal;
    aCommand[0] = 0x01;  // a command type, not a response
    Exchange x;
    // Handles count up with the script, so the released list tells which writes were answered. The
    // three-byte event carries no handle. All eight events take 8 ms together, well within the
    // first second.
    x.kernel.events = {
        {milliseconds(1), Fake::IncomingWrite(kFinal, 1, 0xffc2)},        // another node
        {milliseconds(1), Fake::IncomingWrite(kFinal, 2, 0xffc1, 4)},     // an old bus generation
        {milliseconds(1), Fake::IncomingWrite(kFinal, 3, 0xffc1, 5, kFcpCommandRegister)},  // another register
        {milliseconds(1), Fake::IncomingWrite(otherOpcode, 4)},           // another command's answer
        {milliseconds(1), Fake::IncomingWrite(otherCompany, 5)},          // another maker's answer
        {milliseconds(1), Fake::IncomingWrite(aCommand, 6)},
        {milliseconds(1), Bytes{1, 2, 3}},                                // not a whole event
        {milliseconds(1), Fake::IncomingWrite(kFinal, 7)},
    };
    ASSERT_EQ(x.Run("six foreign writes, then our answer"), 0);
    // The kernel keeps an incoming request until its handle is answered, so the foreign writes
    // need their SendResponse just as ours does.
    EXPECT_EQ(x.kernel.released, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(x.Front(kFinal.size()), kFinal);
}

TEST(FirewireFcp, BusResetsAndRefusedWrites)
{
    struct Case {
        const char* name;
        std::vector<Fake::Scripted> events;
        // What SendWriteBlock returns. The fake records the write before it returns this, so a
        // refused write still counts as one.
        int sendStatus;
        int result;
        std::size_t writes;
    };
    // A bus reset alone leaves the command outstanding, with one write. RCODE_GENERATION means
    // that the write did not get through, so it goes out again, and a second such completion ends
    // the exchange with -EAGAIN instead of a third write.
    const Case cases[] = {
        {"bus reset: the camera answers from its new node",
         {{milliseconds(5), Fake::BusReset(0xffc3, 6)}, {milliseconds(5), Fake::IncomingWrite(kFinal, 1, 0xffc3, 6)}},
         0, 0, 1},
        {"write in a stale generation is sent once more",
         {{milliseconds(1), Fake::WriteDone(RCODE_GENERATION, FirewireFcp::kCommandClosure)},
          {milliseconds(5), Fake::IncomingWrite(kFinal, 1, 0xffc3, 6)}},
         0, 0, 2},
        {"stale generation twice",
         {{milliseconds(1), Fake::WriteDone(RCODE_GENERATION, FirewireFcp::kCommandClosure)},
          {milliseconds(1), Fake::WriteDone(RCODE_GENERATION, FirewireFcp::kCommandClosure)}},
         0, -EAGAIN, 2},
        {"camera busy", {{milliseconds(1), Fake::WriteDone(RCODE_BUSY, FirewireFcp::kCommandClosure)}}, 0, -EBUSY, 1},
        {"camera gone (no acknowledgement)",
         {{milliseconds(1), Fake::WriteDone(RCODE_NO_ACK, FirewireFcp::kCommandClosure)}}, 0, -ENODEV, 1},
        {"another client's completion is not ours",
         {{milliseconds(1), Fake::WriteDone(RCODE_BUSY, 77)}, {milliseconds(1), Fake::IncomingWrite(kFinal, 1)}},
         0, 0, 1},
        {"the kernel refuses the write", {}, -EIO, -EIO, 1},
    };
    for (const Case& c : cases) {
        Exchange x;
        // The first GetBus call gives node ffc1 in generation 5, later calls ffc3 in generation 6.
        // The answers scripted after a reset or a stale write come from that second pair and would
        // be passed over by a transport still holding the first.
        x.kernel.buses = {{0, 0xffc1, 5}, {0, 0xffc3, 6}};
        x.kernel.events.assign(c.events.begin(), c.events.end());
        x.kernel.sendStatus = c.sendStatus;
        EXPECT_EQ(x.Run(c.name), c.result) << c.name;
        // Has to stop the test on a mismatch, because writes[1] is read below.
        ASSERT_EQ(x.kernel.writes.size(), c.writes) << c.name;
        if (c.writes == 2) {
            EXPECT_EQ(x.kernel.writes[1].generation, 6u) << c.name;  // the fresh generation
        }
    }
}

TEST(FirewireFcp, OversizedCommandAndResponseAreCutAtTheRegisterAndTheBlock)
{
    Exchange x;
    Bytes longCommand = ReadCommand();
    longCommand.resize(600, 'p');
    Bytes longResponse = kFinal;
    longResponse.resize(700, 0x5A);
    // No completion of the write is scripted: the response by itself is enough to end the exchange
    // with 0.
    x.kernel.events = {{milliseconds(1), Fake::IncomingWrite(longResponse, 1)}};
    // The block holds 512 bytes: only that much of the command is in it.
    Bytes inBlock(longCommand.begin(), longCommand.begin() + 512);
    ASSERT_EQ(x.Run("command and response beyond 512 bytes", inBlock), 0);
    ASSERT_EQ(x.kernel.writes.size(), 1u);
    EXPECT_EQ(x.kernel.writes[0].data, inBlock);
    // The response fills the whole block, and its last 188 of 700 bytes are dropped without an
    // error.
    EXPECT_EQ(x.Front(512), Bytes(longResponse.begin(), longResponse.begin() + 512));

    std::array<std::uint8_t, 512> block{};
    int status = 0;
    Fake::State kernel;
    // No clock is passed here, as the empty command is refused before anything is written or
    // waited for.
    auto transport = FirewireFcp::Over(std::make_unique<Fake>(kernel), status);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->SendRawCommand(0, block), -EINVAL);  // nothing to send
    EXPECT_TRUE(kernel.writes.empty());
}

TEST(FirewireFcp, AnAddressRangeThatCannotBeHadFailsTheOpening)
{
    Exchange x;
    x.kernel.allocateStatus = -EBUSY;
    EXPECT_EQ(x.Run("response register not available"), -EBUSY);
    // Run can return an opening status or an exchange result. With no write recorded, the -EBUSY
    // above belongs to the opening.
    EXPECT_TRUE(x.kernel.writes.empty());
}

TEST(FcpFrame, WriteLengthIsPaddedToQuadletsAndCutAtTheRegister)
{
    // Rounding up and the cap work together: 29 becomes 32 and 510 becomes 512, while 513 stays at
    // 512 where rounding alone would give 516.
    const std::pair<std::uint32_t, std::size_t> cases[] = {{0, 0}, {1, 4}, {8, 8}, {29, 32}, {510, 512}, {512, 512},
                                                           {513, 512}, {4000, 512}};
    for (const auto& [length, written] : cases)
        EXPECT_EQ(FcpWriteLength(length), written) << length;
}

TEST(FcpFrame, ResponseCodesOfTheWriteBecomeErrnoValues)
{
    // RCODE_GENERATION becomes -EAGAIN, the value the exchange returns when its one resend fails
    // the same way. Busy and no acknowledgement keep values of their own, so a caller can tell a
    // camera that is occupied from one that is gone.
    const std::pair<std::uint32_t, int> cases[] = {{RCODE_COMPLETE, 0},      {RCODE_BUSY, -EBUSY},
                                                   {RCODE_GENERATION, -EAGAIN}, {RCODE_NO_ACK, -ENODEV},
                                                   {RCODE_ADDRESS_ERROR, -ENOTTY}, {RCODE_SEND_ERROR, -EIO},
                                                   {RCODE_CANCELLED, -ECANCELED}};
    for (const auto& [rcode, status] : cases)
        EXPECT_EQ(FcpRcodeStatus(rcode), status) << rcode;
}

TEST(FcpFrame, ResponsesAreMatchedToTheCommandByRegisterNodeGenerationAndEcho)
{
    const FcpBus bus{0, 0xffc1, 5};
    const Bytes command = ReadCommand();
    // Dereferences the optional unchecked, so it takes only bytes that parse. The ten-byte input
    // below therefore goes to ParseFirewireEvent directly.
    auto event = [](const Bytes& bytes) { return *ParseFirewireEvent(bytes); };
    struct Case {
        const char* name;
        Bytes bytes;
        FcpMatch match;
    };
    Bytes quadlet = Fake::IncomingWrite({0x0C, 0x38, 0x00, 0x00}, 1);
    // The upper four bits of byte 0 count too: 19 ends in the same 9 as an accepted answer but is
    // refused for its leading 1. The generation must be equal, not just recent: 6 is refused
    // against a bus in generation 5.
    const Case cases[] = {
        {"final (accepted)", Fake::IncomingWrite(kFinal, 1), FcpMatch::Final},
        {"interim", Fake::IncomingWrite(kInterim, 1), FcpMatch::Interim},
        {"rejected is final", Fake::IncomingWrite({0x0A, 0x38, 0x00, 0x00, 0x5C, 0x2E}, 1), FcpMatch::Final},
        {"not implemented is final", Fake::IncomingWrite({0x08, 0x38, 0x00, 0x00, 0x5C, 0x2E}, 1), FcpMatch::Final},
        {"cut before the company identifier", Fake::IncomingWrite({0x09, 0x38, 0x00, 0x00}, 1), FcpMatch::NotOurs},
        {"other subunit", Fake::IncomingWrite({0x09, 0x20, 0x00, 0x00, 0x5C, 0x2E}, 1), FcpMatch::NotOurs},
        {"not AV/C (CTS 1)", Fake::IncomingWrite({0x19, 0x38, 0x00, 0x00, 0x5C, 0x2E}, 1), FcpMatch::NotOurs},
        {"too short", Fake::IncomingWrite({0x09, 0x38}, 1), FcpMatch::NotOurs},
        {"other node", Fake::IncomingWrite(kFinal, 1, 0xffc4), FcpMatch::NotOurs},
        {"other generation", Fake::IncomingWrite(kFinal, 1, 0xffc1, 6), FcpMatch::NotOurs},
        {"inside the range, not at the register",
         Fake::IncomingWrite(kFinal, 1, 0xffc1, 5, kFcpResponseRegister + 4), FcpMatch::NotOurs},
        {"bus reset event", Fake::BusReset(0xffc1, 5), FcpMatch::NotOurs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchFcpResponse(event(c.bytes), bus, command), c.match) << c.name;
    EXPECT_FALSE(ParseFirewireEvent(Bytes(10, 0)).has_value());  // shorter than any event
    // A request whose announced length runs past what was read keeps only what was read.
    Bytes cut = Fake::IncomingWrite(kFinal, 1);
    // The event still announces 12 bytes of payload while 8 are left, so the parsed data must end
    // at 8.
    cut.resize(cut.size() - 4);
    EXPECT_EQ(event(cut).data.size(), kFinal.size() - 4);
}

TEST(FirewireNodeOfDevicePath, NamesTheDeviceFileOnlyForIeee1394Paths)
{
    // The last part has to be fw, then digits, then nothing more: fw12 gives /dev/fw12, but fw
    // alone or fw1 followed by further path text gives an empty string. Otherwise the text after
    // the number would lead out of /dev.
    const std::pair<const char*, const char*> cases[] = {
        {"1394#VEXO&KR910#2E5C000012345678#fw1", "/dev/fw1"},
        {"1394#Sony&DFW#0011223344556677#fw12", "/dev/fw12"},
        {"usb#vid_7a3e&pid_1004#5&1#video0", ""},
        {"1394#VEXO&KR910#2E5C000012345678#video0", ""},
        {"1394#VEXO&KR910#2E5C000012345678#fw1/../../etc/passwd", ""},
        {"1394#VEXO&KR910#2E5C000012345678#fw", ""},
        {"", ""},
    };
    for (const auto& [path, node] : cases)
        EXPECT_EQ(FirewireNodeOfDevicePath(path), node) << path;
}

}  // namespace
