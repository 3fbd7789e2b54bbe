#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP port that accepts every connection and never says a word, holding each connection until
// it goes: the RTSP service of a camera that hangs (--hung-rtsp).
//
// Threading: one thread of its own accepts; the destructor ends it and closes every connection.
class SilentPort {
public:
    SilentPort() = default;
    ~SilentPort();
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    // Listens on address:port (0: any free port); false with error when it cannot.
    bool Listen(const std::string& address, std::uint16_t port, std::string& error);
    std::uint16_t Port() const { return port_; }

private:
    void Accept();

    int socket_ = -1;
    std::uint16_t port_ = 0;
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<int> held_;
};
