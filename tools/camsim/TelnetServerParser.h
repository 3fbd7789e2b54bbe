#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Splits what a telnet client sends into negotiation commands and text lines. Bytes may arrive
// in any pieces: an unfinished command or line waits for the next piece.
class TelnetServerParser {
public:
    struct Event {
        enum class Kind { Command, Line } kind;
        std::string bytes;  // a whole command (IAC ...), or a line without its line end
    };

    std::vector<Event> Feed(std::span<const std::uint8_t> bytes);

private:
    static constexpr std::size_t kMaxPending = 4096;  // a longer command or line is dropped
    void Take(std::uint8_t byte, std::vector<Event>& events);

    enum class State { Text, Iac, Option, Subnegotiation, SubnegotiationIac } state_ = State::Text;
    std::string command_;
    std::string line_;
};

// The server's answer to one client command, given what the server offered at the start
// (DO TERMINAL-TYPE, WILL ECHO, WILL SUPPRESS-GO-AHEAD). Empty when none is due.
std::string TelnetServerReply(const std::string& command);
