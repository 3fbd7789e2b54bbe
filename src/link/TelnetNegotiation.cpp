/*
 * Splits telnet negotiation from the received bytes and decides what to answer. FindTelnetCommands
 * cuts out commands, BuildTelnetReply maps one command to its reply, and TelnetAnswerMemory drops
 * replies already given on the connection. NormaliseTelnetText handles the line ends separately;
 * it leaves negotiation bytes in the text.
 */
#include "TelnetNegotiation.h"

namespace {

using namespace telnet;

std::string Triple(std::uint8_t verb, std::uint8_t option)
{
    return std::string{static_cast<char>(IAC), static_cast<char>(verb), static_cast<char>(option)};
}

bool IsVerb(std::uint8_t byte)
{
    return byte == WILL || byte == WONT || byte == DO || byte == DONT;
}

bool IsAgreedOption(std::uint8_t option)
{
    return option == ECHO || option == SUPPRESS_GO_AHEAD || option == TERMINAL_TYPE;
}

// Answer to WILL/WONT/DO/DONT. The camera may suppress go-ahead and ask for our terminal type;
// we never let it echo. Anything else is declined.
std::uint8_t AnswerVerb(std::uint8_t verb, std::uint8_t option)
{
    switch (verb) {
    case WILL:
        // WILL offers something the camera would do, DO asks it of us. So WILL ECHO is met with
        // DONT while DO ECHO is met with WILL.
        return (option == SUPPRESS_GO_AHEAD || option == TERMINAL_TYPE) ? DO : DONT;
    case WONT:
        return DONT;
    case DO:
        return IsAgreedOption(option) ? WILL : WONT;
    default:
        return WONT;
    }
}

// Slot of a command in the answered set: verb (WILL, WONT, DO, DONT or SB) times option.
std::size_t AnswerSlot(std::string_view command)
{
    const auto kind = static_cast<std::uint8_t>(command[1]);
    const auto option = static_cast<std::uint8_t>(command[2]);
    const std::size_t verb = kind == SB ? 4 : static_cast<std::size_t>(kind - WILL);
    return verb * 256 + option;
}

}  // namespace

std::string NormaliseTelnetText(std::string_view received)
{
    std::string text;
    text.reserve(received.size());
    // CR LF stays CR LF because the received LF is dropped and one is added after the CR. A lone
    // LF vanishes.
    for (const char byte : received) {
        if (byte == '\n')
            continue;
        text.push_back(byte);
        if (byte == '\r')
            text.push_back('\n');
    }
    return text;
}

std::vector<std::string> FindTelnetCommands(std::string_view received)
{
    std::vector<std::string> commands;
    std::size_t at = 0;
    while ((at = received.find(static_cast<char>(IAC), at)) != std::string_view::npos) {
        if (at + 1 >= received.size())
            break;
        const auto kind = static_cast<std::uint8_t>(received[at + 1]);
        if (IsVerb(kind)) {
            if (at + 3 > received.size())
                break;
            commands.emplace_back(received.substr(at, 3));
            at += 3;
        } else if (kind == SB) {
            const auto end = received.find(static_cast<char>(SE), at + 2);
            // The length counts both ends: FF FA 18 01 FF F0 starts at 0, has its SE at 5 and is 6
            // bytes long.
            if (end == std::string_view::npos || end + 1 - at > kMaxTelnetSubnegotiation)
                break;
            commands.emplace_back(received.substr(at, end + 1 - at));
            at = end + 1;
        } else {
            // A doubled IAC is an escaped data byte, so both are skipped; otherwise the second
            // could be read as the start of a command.
            at += (kind == IAC) ? 2 : 1;
        }
    }
    return commands;
}

std::string BuildTelnetReply(std::string_view command)
{
    if (command.size() < 3)
        return {};
    const auto kind = static_cast<std::uint8_t>(command[1]);
    const auto option = static_cast<std::uint8_t>(command[2]);
    if (IsVerb(kind))
        return Triple(AnswerVerb(kind, option), option);
    // Only a SEND request is answered, with IS and no text behind it: the terminal type is
    // reported as empty.
    if (kind == SB && IsAgreedOption(option) && command.size() > 3 && static_cast<std::uint8_t>(command[3]) == SEND)
        return std::string{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(option),
                           static_cast<char>(IS), static_cast<char>(IAC), static_cast<char>(SE)};
    return {};
}

std::string TelnetAnswerMemory::TakeAnswers(std::deque<std::string>& commands)
{
    std::string answers;
    for (; !commands.empty(); commands.pop_front()) {
        const std::string& command = commands.front();
        const std::string reply = BuildTelnetReply(command);
        // Must come before AnswerSlot, which cannot index commands that have no reply.
        if (reply.empty())
            continue;
        const std::size_t slot = AnswerSlot(command);
        if (answered_.test(slot))
            continue;
        answered_.set(slot);
        answers += reply;
    }
    return answers;
}
