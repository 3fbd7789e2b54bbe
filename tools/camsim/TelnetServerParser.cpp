/*
 * Runs a telnet client's bytes through a small state machine and, separately, works out the
 * server's answer to a finished command. Feed passes each byte to Take, which adds an event
 * whenever a line or command is complete. State and partial contents stay in the parser between
 * calls, so one parser must serve one connection from start to end. TelnetServerReply keeps no
 * state and looks only at the command it is given.
 */
#include "TelnetServerParser.h"

#include "TelnetNegotiation.h"

using namespace telnet;

std::vector<TelnetServerParser::Event> TelnetServerParser::Feed(std::span<const std::uint8_t> bytes)
{
    std::vector<Event> events;
    for (const std::uint8_t byte : bytes)
        Take(byte, events);
    return events;
}

void TelnetServerParser::Take(std::uint8_t byte, std::vector<Event>& events)
{
    const char c = static_cast<char>(byte);
    switch (state_) {
    case State::Text:
        if (byte == IAC) {
            command_.assign(1, c);
            state_ = State::Iac;
        } else if (c == '\r' || c == '\n' || c == '\0') {
            // CR, LF and NUL each end a line, and empty lines are skipped, so "ls\r\n" gives one
            // event and not two.
            if (!line_.empty())
                events.push_back({Event::Kind::Line, std::move(line_)});
            // A moved-from string has no guaranteed content, so it is cleared before the next line
            // starts.
            line_.clear();
        } else if (line_.size() < kMaxPending) {
            line_.push_back(c);
        }
        break;
    case State::Iac:
        command_.push_back(c);
        if (byte == WILL || byte == WONT || byte == DO || byte == DONT) {
            state_ = State::Option;
        } else if (byte == SB) {
            state_ = State::Subnegotiation;
        } else {
            // A doubled IAC stands for one data byte. Other two-byte commands are swallowed
            // without an event. Either way line_ is kept, so a command in the middle of a line
            // does not break it.
            if (byte == IAC && line_.size() < kMaxPending)
                line_.push_back(c);  // an escaped data byte 255
            state_ = State::Text;
        }
        break;
    case State::Option:
        command_.push_back(c);
        events.push_back({Event::Kind::Command, command_});
        state_ = State::Text;
        break;
    case State::Subnegotiation:
    case State::SubnegotiationIac:
        command_.push_back(c);
        // SE ends the subnegotiation only right after an IAC; on its own the same value is part of
        // the data.
        if (state_ == State::SubnegotiationIac && byte == SE) {
            events.push_back({Event::Kind::Command, command_});
            state_ = State::Text;
        } else if (command_.size() > kMaxPending) {
            state_ = State::Text;
        } else {
            state_ = byte == IAC ? State::SubnegotiationIac : State::Subnegotiation;
        }
        break;
    }
}

std::string TelnetServerReply(const std::string& command)
{
    // Only the WILL, WONT, DO and DONT commands are three bytes long; a subnegotiation has at
    // least four and gets no answer.
    if (command.size() != 3)
        return {};
    const auto verb = static_cast<std::uint8_t>(command[1]);
    const auto option = static_cast<std::uint8_t>(command[2]);
    auto triple = [&](std::uint8_t answer) {
        return std::string{static_cast<char>(IAC), static_cast<char>(answer), static_cast<char>(option)};
    };
    const bool offered = option == ECHO || option == SUPPRESS_GO_AHEAD;
    if (verb == WILL && option == TERMINAL_TYPE)  // agreed: ask for the terminal type
        return std::string{static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(TERMINAL_TYPE),
                           static_cast<char>(SEND), static_cast<char>(IAC), static_cast<char>(SE)};
    // DO for an offered option only accepts the server's offer, so it passes through without a
    // reply; answering agreements could keep both sides answering each other.
    if (verb == DO && !offered)
        return triple(WONT);
    if (verb == WILL && option != TERMINAL_TYPE)
        return triple(DONT);
    // WONT, DONT and accepted offers end up here.
    return {};
}
