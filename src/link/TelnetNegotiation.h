#pragma once

#include <bitset>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// Telnet option negotiation of the camera's command channel, as pure functions over bytes.
namespace telnet {
inline constexpr std::uint8_t IAC = 0xFF;
inline constexpr std::uint8_t DONT = 0xFE;
inline constexpr std::uint8_t DO = 0xFD;
inline constexpr std::uint8_t WONT = 0xFC;
inline constexpr std::uint8_t WILL = 0xFB;
inline constexpr std::uint8_t SB = 0xFA;
inline constexpr std::uint8_t SE = 0xF0;
inline constexpr std::uint8_t ECHO = 1;
inline constexpr std::uint8_t SUPPRESS_GO_AHEAD = 3;
inline constexpr std::uint8_t TERMINAL_TYPE = 24;
inline constexpr std::uint8_t IS = 0;
inline constexpr std::uint8_t SEND = 1;
}  // namespace telnet

// Longest subnegotiation taken, IAC to SE included.
inline constexpr std::size_t kMaxTelnetSubnegotiation = 79;

// The received bytes with line ends normalised: a line feed is dropped, a carriage return
// becomes carriage return plus line feed.
std::string NormaliseTelnetText(std::string_view received);

// The negotiation commands in one receive, in order: IAC verb option (3 bytes) and IAC SB ... SE.
// The scan works on the bytes as received, so option codes 10 and 13 are not mistaken for line
// ends. A sequence cut short by the end of the receive is ignored; a subnegotiation without SE
// in this receive, or longer than 79 bytes, ends the scan.
std::vector<std::string> FindTelnetCommands(std::string_view received);

// The answer to one command (empty for none): see the negotiation table in the implementation.
std::string BuildTelnetReply(std::string_view command);

// What one connection has answered so far. Each (verb, option) pair, a subnegotiation counting as
// the verb SB, is answered at most once per connection, so a camera repeating its commands cannot
// make the client write without end; the answers to one receive are gathered into one write.
//
// Threading: a plain value, used by the one thread that owns the connection.
class TelnetAnswerMemory {
public:
    // Takes every command out of `commands` and returns the answers not given before on this
    // connection, concatenated in order (empty when there is nothing new to say).
    std::string TakeAnswers(std::deque<std::string>& commands);
    // A new connection: everything may be answered again.
    void Forget() { answered_.reset(); }

private:
    std::bitset<5 * 256> answered_;
};
