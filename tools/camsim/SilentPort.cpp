/*
 * Opens a listening TCP socket and lets a thread of its own accept connections into held_, where
 * they stay open without being read or written. Listen sets up the socket completely before it
 * starts the thread, and the destructor ends the thread before it closes the held connections.
 */
#include "SilentPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

SilentPort::~SilentPort()
{
    // Shutting the socket down makes a blocked accept4 return with an error, which ends Accept; on
    // Linux close alone would not wake it and the join would hang.
    if (socket_ >= 0) {
        ::shutdown(socket_, SHUT_RDWR);
        ::close(socket_);
    }
    // Not joinable when Listen was never called or failed; joining then would throw.
    if (acceptor_.joinable())
        acceptor_.join();
    // The acceptor has ended by now, so no connection can be added after this loop and left open.
    std::lock_guard lock(mutex_);
    for (int held : held_)
        ::close(held);
}

bool SilentPort::Listen(const std::string& address, std::uint16_t port, std::string& error)
{
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_port = htons(port);
    const int reuse = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    socklen_t length = sizeof bound;
    if (socket_ < 0 || ::inet_pton(AF_INET, address.c_str(), &bound.sin_addr) != 1 ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || ::listen(socket_, 16) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
        error = "cannot listen on " + address + ":" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    // getsockname has filled `bound` with the real address, so this is the port the system chose
    // when 0 was asked for.
    port_ = ntohs(bound.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
    return true;
}

void SilentPort::Accept()
{
    for (;;) {
        const int accepted = ::accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (accepted < 0) {
            // A signal, or a client that gave up before it was accepted, says nothing about the
            // port itself, so accepting goes on.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;  // the port is shut down
        }
        std::lock_guard lock(mutex_);
        held_.push_back(accepted);
    }
}
