/*
 * Scripts a pretend camera that misbehaves in one chosen way, to see how a client bears it.
 * HostileCases pairs a name with a handler for the resource connection, one for the telnet
 * connection and, in two cases, a flood. A handler has one connection from start to end: it may
 * read requests, send frames or hold the line, and returning from it finishes the connection.
 * Several resource handlers start from SoundAnswer and spoil its timing, length or contents.
 * Handlers share constants but no changing state.
 */
#include "HostileCases.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string_view>

namespace {

using namespace std::chrono_literals;
using Bytes = HostileConnection::Bytes;
using Request = HostileConnection::Request;

constexpr std::uint8_t kGet = 0x01;
constexpr std::uint8_t kLogin = 0xD0;

Bytes TextAnswer(std::string_view text)
{
    // Two bytes of head and a closing NUL surround the text, the NUL coming from the zero fill:
    // "VEXO" makes 02 04 56 45 58 4F 00, 7 bytes.
    Bytes answer(text.size() + 3, 0);
    answer[0] = 0x02;
    answer[1] = 0x04;
    std::copy(text.begin(), text.end(), answer.begin() + 2);
    return answer;
}

// A text list answer: every item followed by its NUL.
Bytes ListAnswer(std::initializer_list<std::string_view> items)
{
    // The items "a", "b", "c" make 02 05 61 00 62 00 63 00; nothing further marks the end of the
    // list.
    Bytes answer{0x02, 0x05};
    for (const std::string_view item : items) {
        answer.insert(answer.end(), item.begin(), item.end());
        answer.push_back(0);
    }
    return answer;
}

// What a sound camera answers: the product name (or the list of the list path) to a get,
// acceptance to a login or set.
Bytes SoundAnswer(const Request& request)
{
    // Must precede the general get, which would answer the list path with the product name.
    if (request.kind == kGet && request.path == kHostileListPath)
        return ListAnswer({"a", "b", "c"});
    if (request.kind == kGet)
        return TextAnswer(kHostileProductName);
    if (request.kind == kLogin)
        return {0xD1, 0x00};
    return {0x12, 0x00};
}

// Answers each request of the connection with what `answer` makes, framed like the request.
template <typename Answer>
void AnswerEach(HostileConnection& connection, Answer answer)
{
    // Runs until no further request comes or a send fails, so one connection can carry a login and
    // the get after it.
    while (const auto request = connection.ReadRequest())
        if (!connection.Send(HostileConnection::Frame(*request, answer(*request))))
            return;
}

// Reads one request, sends the answer `answer` makes, then keeps the line open.
template <typename Answer>
void AnswerOnceThenHold(HostileConnection& connection, Answer answer)
{
    const auto request = connection.ReadRequest();
    // Sent as it is: unlike in AnswerEach the callable does the framing, which lets a case
    // announce a false length.
    if (request && connection.Send(answer(*request)))
        connection.HoldWithoutReading();
}

void Sound(HostileConnection& c) { AnswerEach(c, SoundAnswer); }

void Mute(HostileConnection& c)
{
    if (c.ReadRequest())
        c.HoldWithoutReading();
}

void Deaf(HostileConnection& c) { c.HoldWithoutReading(); }

// The empty body is the whole case, since returning lets the connection close.
void CloseAtOnce(HostileConnection&) {}

void CloseAfterRequest(HostileConnection& c) { c.ReadRequest(); }

void ResetAfterRequest(HostileConnection& c)
{
    if (c.ReadRequest())
        c.Reset();
}

void DripSlowly(HostileConnection& c)
{
    if (const auto request = c.ReadRequest())
        c.Drip(HostileConnection::Frame(*request, SoundAnswer(*request)), 1000ms);
    // Held open so that the end of the answer has to be found from its bytes, not from a close.
    c.HoldWithoutReading();
}

void DripQuickly(HostileConnection& c)
{
    if (const auto request = c.ReadRequest())
        c.Drip(HostileConnection::Frame(*request, SoundAnswer(*request)), 20ms);
    c.HoldWithoutReading();
}

// Slower than a list's quiet gap between bytes, yet quick enough to end within the answer bound.
void DripBetween(HostileConnection& c)
{
    if (const auto request = c.ReadRequest())
        c.Drip(HostileConnection::Frame(*request, SoundAnswer(*request)), 150ms);
    c.HoldWithoutReading();
}

void LateLastByte(HostileConnection& c)
{
    const auto request = c.ReadRequest();
    if (!request)
        return;
    Bytes answer = HostileConnection::Frame(*request, SoundAnswer(*request));
    const std::uint8_t last = answer.back();
    answer.pop_back();
    // The last byte goes out only if the rest was sent and the pause ran its course; until then
    // the client has a frame short by one byte.
    if (c.Send(answer) && c.Pause(4000ms))
        c.Send(Bytes{last});
    c.HoldWithoutReading();
}

void Garbage(HostileConnection& c)
{
    AnswerOnceThenHold(c, [](const Request& r) { return HostileConnection::Frame(r, {'B', 'A', 'D'}); });
}

void OversizedLength(HostileConnection& c)
{
    AnswerOnceThenHold(c, [](const Request& r) {
        const Bytes answer = SoundAnswer(r);
        // The last argument replaces the announced length: a 2-byte acceptance claims 1002, and
        // the held line leaves the client waiting for the other 1000.
        return HostileConnection::Frame(r, answer, static_cast<std::uint32_t>(answer.size() + 1000));
    });
}

void HugeLength(HostileConnection& c)
{
    // This is 16 short of 2^32, so a reader that adds 16 or more to it in 32 bits wraps round to a
    // small size.
    AnswerOnceThenHold(c, [](const Request& r) { return HostileConnection::Frame(r, SoundAnswer(r), 0xFFFFFFF0u); });
}

void UndersizedLength(HostileConnection& c)
{
    // A 2-byte acceptance happens to fit this length; the longer answers to a get overrun it.
    AnswerOnceThenHold(c, [](const Request& r) { return HostileConnection::Frame(r, SoundAnswer(r), 2u); });
}

// The value stops short and the camera closes: an integer of two bytes, half an accept.
void TruncatedValue(HostileConnection& c)
{
    if (const auto request = c.ReadRequest()) {
        // A full integer answer is 6 bytes, two of head and four of value. Four are sent, or one
        // of an acceptance, and returning without a hold turns the shortfall into an early close.
        const Bytes cut = request->kind == kGet ? Bytes{0x02, 0x02, 0x00, 0x00} : Bytes{0x12};
        c.Send(HostileConnection::Frame(*request, cut, 6u));
    }
}

// A text without its terminator, then the camera closes.
void UnterminatedText(HostileConnection& c)
{
    if (const auto request = c.ReadRequest())
        c.Send(HostileConnection::Frame(*request, {0x02, 0x04, 'V', 'E', 'X'}, 10u));
}

// A value of an unknown type to a get, a value answer to a set.
void WrongType(HostileConnection& c)
{
    AnswerOnceThenHold(c, [](const Request& r) {
        return HostileConnection::Frame(r, r.kind == kGet ? Bytes{0x02, 0x09, 1, 2, 3, 4} : Bytes{0x02, 0x01, 0x05});
    });
}

// A text that never ends, sent until the client goes away.
void EndlessText(HostileConnection& c)
{
    const auto request = c.ReadRequest();
    if (!request)
        return;
    if (!c.Send(HostileConnection::Frame(*request, {0x02, 0x04}, 0xFFFFFFFFu)))
        return;
    // One block is sent again and again, so the text grows without using more memory on this side;
    // a failed send ends the loop.
    const Bytes block(16384, 'A');
    while (c.Send(block)) {
    }
}

// A text list whose items never end.
void EndlessList(HostileConnection& c)
{
    const auto request = c.ReadRequest();
    if (!request || !c.Send(HostileConnection::Frame(*request, {0x02, 0x05}, 0xFFFFFFFFu)))
        return;
    Bytes block;
    // 8192 bytes of complete one-letter items: each one parses, so a client has to stop by a bound
    // of its own and not by a parse error.
    for (int i = 0; i < 4096; ++i)
        block.insert(block.end(), {'a', 0});
    while (c.Send(block)) {
    }
}

// "Log in first" to everything, the login included.
void LoginForever(HostileConnection& c)
{
    // 0xAA is 170. Since the login is refused alike, a client that logs in and repeats its request
    // would go round for ever without a limit of its own.
    AnswerEach(c, [](const Request&) { return Bytes{0xFF, 0xAA}; });
}

Bytes LongText(std::size_t length)
{
    return TextAnswer(std::string(length, 'A'));
}

void HugeText(HostileConnection& c)
{
    AnswerEach(c, [](const Request& r) { return r.kind == kGet ? LongText(60000) : SoundAnswer(r); });
}

void TooLongText(HostileConnection& c)
{
    // 100003 bytes with head and NUL, beyond what 16 bits can count, and sent whatever the request
    // was.
    AnswerOnceThenHold(c, [](const Request& r) { return HostileConnection::Frame(r, LongText(100000)); });
}

// A name full of terminal control sequences: clear screen, colour, window title, bell.
void ControlText(HostileConnection& c)
{
    AnswerEach(c, [](const Request& r) {
        // A hex escape in a literal swallows every hex digit after it, so the characters behind
        // these must stay non-hex: \x07 followed by b would become one other character.
        return r.kind == kGet ? TextAnswer("\x1b[2J\x1b[31mVEXO\x1b]0;owned\x07\r\x7f&<b>IR</b>") : SoundAnswer(r);
    });
}

// Refuses ".gui.button" (160) and accepts everything else, as cameras that take buttons by telnet do.
void RefuseButton(HostileConnection& c)
{
    AnswerEach(c, [](const Request& r) {
        // Kind 0x11 is otherwise accepted with 0x12 by SoundAnswer; 0xA0 in the refusal is 160.
        const bool button = r.kind == 0x11 && r.path == ".gui.button";
        return button ? Bytes{0xFF, 0xA0} : SoundAnswer(r);
    });
}

// ---------------------------------------------------------------- telnet sides

const std::string kOpening = "\xFF\xFD\x18\xFF\xFB\x01\xFF\xFB\x03";

void TelnetSound(HostileConnection& c)
{
    if (c.Send(kOpening))
        c.DrainUntilClosed();
}

void TelnetMute(HostileConnection& c) { c.HoldWithoutReading(); }

void TelnetReset(HostileConnection& c) { c.Reset(); }

void TelnetCloseAfterOpening(HostileConnection& c)
{
    // 2000 openings of 9 bytes make 18000 bytes in a single send, and the close follows without
    // reading a reply.
    std::string burst;
    for (int i = 0; i < 2000; ++i)
        burst += kOpening;
    c.Send(burst);
}

// IAC DO / WILL / DONT / WONT of every option again and again, never reading.
void TelnetFlood(HostileConnection& c)
{
    std::string block;
    // 256 options times four verbs of 3 bytes make 3072 bytes, and the subnegotiation after them
    // brings a block to 3078.
    for (int option = 0; option < 256; ++option)
        for (const char verb : {'\xFD', '\xFB', '\xFE', '\xFC'})
            block += std::string{'\xFF', verb, static_cast<char>(option)};
    block += "\xFF\xFA\x18\x01\xFF\xF0";
    while (c.Send(block)) {
    }
}

}  // namespace

const std::vector<HostileCase>& HostileCases()
{
    // Built on the first call and never changed, so references and pointers into it stay valid
    // until the program ends. A row gives the name, the description, the resource handler, the
    // telnet handler and, where present, the flood; rows without one take the member's default.
    static const std::vector<HostileCase> cases{
        {"sound", "answers every request as a sound camera does", Sound, TelnetSound},
        {"mute", "reads the request, never answers, holds the connection", Mute, TelnetSound},
        {"deaf", "never reads, never answers, holds the connection", Deaf, TelnetSound},
        {"close", "closes each connection as soon as it is accepted", CloseAtOnce, TelnetSound},
        {"close-after-request", "reads the request and closes without answering", CloseAfterRequest, TelnetSound},
        {"reset", "reads the request and resets the connection", ResetAfterRequest, TelnetSound},
        {"drip", "sends the answer one byte a second", DripSlowly, TelnetSound},
        {"drip-fast", "sends the answer one byte every 20 ms", DripQuickly, TelnetSound},
        {"drip-pause", "sends the answer one byte every 150 ms", DripBetween, TelnetSound},
        {"late-last-byte", "sends all of the answer but its last byte, that one 4 s later", LateLastByte, TelnetSound},
        {"garbage", "answers bytes that are no answer", Garbage, TelnetSound},
        {"oversized-length", "frame header announces 1000 bytes more than follow", OversizedLength, TelnetSound},
        {"huge-length", "frame header announces about 4 GiB", HugeLength, TelnetSound},
        {"undersized-length", "frame header announces 2 bytes whatever follows", UndersizedLength, TelnetSound},
        {"truncated-value", "value cut short (half an integer, half an accept), then closes", TruncatedValue,
         TelnetSound},
        {"unterminated-text", "text without its terminator, then closes", UnterminatedText, TelnetSound},
        {"wrong-type", "value of unknown type 9 to a get, a value answer to a set", WrongType, TelnetSound},
        {"endless", "a text that never ends", EndlessText, TelnetSound},
        {"endless-list", "a text list that never ends", EndlessList, TelnetSound},
        {"login-forever", "answers 170 (log in first) to everything, logins included", LoginForever, TelnetSound},
        {"huge-text", "a product name of 60000 letters", HugeText, TelnetSound},
        {"too-long-text", "a product name of 100000 letters", TooLongText, TelnetSound},
        {"control-text", "a product name full of terminal control sequences", ControlText, TelnetSound},
        {"telnet-sound", "refuses .gui.button (160); telnet negotiates and reads lines", RefuseButton, TelnetSound},
        {"telnet-mute", "refuses .gui.button (160); telnet never sends and never reads", RefuseButton, TelnetMute},
        {"telnet-flood", "refuses .gui.button (160); telnet floods IAC DO/WILL, never reads", RefuseButton,
         TelnetFlood},
        {"telnet-reset", "refuses .gui.button (160); telnet resets each connection", RefuseButton, TelnetReset},
        {"telnet-close", "refuses .gui.button (160); telnet sends its opening 2000 times and closes", RefuseButton,
         TelnetCloseAfterOpening},
        {"netbios-flood", "answers each NetBIOS node-status query with valid answers as fast as it can for 3 s",
         Sound, TelnetSound, HostileFlood::NetBios},
        {"dnssd-flood", "announces hundreds of DNS-SD services and renames half of them every second", Sound,
         TelnetSound, HostileFlood::DnsSd},
    };
    return cases;
}

const HostileCase* FindHostileCase(std::string_view name)
{
    // Exact match, case included; a name not in the table yields null, which the caller must test.
    for (const auto& c : HostileCases())
        if (name == c.name)
            return &c;
    return nullptr;
}
