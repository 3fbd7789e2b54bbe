#pragma once

#include "SocketHandle.h"

#include <cstdint>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

// A service that takes connections (the kernel's backlog does) and never answers: a camera whose
// port is open but whose program hangs. On a loopback address of the test's own.
class SilentListener {
public:
    SilentListener(const char* address, std::uint16_t port)
    {
        socket_ = SocketHandle(::socket(AF_INET, SOCK_STREAM, 0));
        const int yes = 1;
        setsockopt(socket_.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(port);
        inet_pton(AF_INET, address, &where.sin_addr);
        ready_ = ::bind(socket_.Get(), reinterpret_cast<sockaddr*>(&where), sizeof where) == 0
                 && ::listen(socket_.Get(), 16) == 0;
    }
    bool Ready() const { return ready_; }

private:
    SocketHandle socket_;
    bool ready_ = false;
};
