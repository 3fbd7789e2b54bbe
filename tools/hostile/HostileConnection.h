#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ConnectionServer;

// One accepted connection of the hostile camera, with the moves its cases are made of: read a
// request, send bytes (all at once or dripping), hold the line, close or reset it.
//
// Threading: used by the one server thread that serves the connection; `Stopping` is the
// server's, asked so that every wait ends when the program is told to stop.
class HostileConnection {
public:
    using Bytes = std::vector<std::uint8_t>;

    struct Request {
        std::uint8_t kind = 0;  // first message byte: 0xD0 login, 0x01 get, 0x11 set
        bool framed = false;    // began with the 8-byte frame header
        std::string path;
    };

    HostileConnection(int descriptor, const ConnectionServer& server) : fd_(descriptor), server_(server) {}

    // Reads one whole request; none when the client closed first or sent more than 64 KiB.
    std::optional<Request> ReadRequest();
    // Sends everything; false when the client went away.
    bool Send(const Bytes& bytes);
    bool Send(const std::string& bytes);
    // Sends one byte at a time with `pause` between.
    bool Drip(const Bytes& bytes, std::chrono::milliseconds pause);
    // Frames `message` like the request was (announcing `announced` bytes, by default the truth).
    static Bytes Frame(const Request& request, const Bytes& message, std::optional<std::uint32_t> announced = {});

    // Waits, ending early when the server stops; false then.
    bool Pause(std::chrono::milliseconds duration) const;
    // Keeps the connection open without reading until the client closes it or the server stops.
    void HoldWithoutReading() const;
    // Reads and drops whatever comes until the client closes it or the server stops.
    void DrainUntilClosed() const;
    // Ends the connection with a reset instead of an orderly close.
    void Reset() const;
    bool Stopping() const;
    int Descriptor() const { return fd_; }

private:
    int fd_;
    const ConnectionServer& server_;
    Bytes pending_;
};
