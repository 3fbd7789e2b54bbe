/*
 * Answers NetBIOS node-status queries over UDP on a single thread. Listen binds the socket, Start
 * runs Serve, and Serve passes each datagram to BuildNodeStatusAnswer and returns the result to
 * its sender. Listen must succeed before Start.
 */
#include "NetBiosResponder.h"

#include "NetBiosAnswer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <array>

bool NetBiosResponder::Listen(std::uint16_t port)
{
    socket_ = SocketHandle(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    if (!socket_.IsValid())
        return false;
    const int on = 1;
    setsockopt(socket_.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(socket_.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // Bound to all addresses, so that queries sent to a broadcast address arrive too.
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(socket_.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return false;
    socklen_t length = sizeof address;
    // Fetches the port the system chose when 0 was asked for.
    getsockname(socket_.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    boundPort_ = ntohs(address.sin_port);
    return true;
}

void NetBiosResponder::Start()
{
    thread_ = std::thread([this] { Serve(); });
}

void NetBiosResponder::Stop()
{
    // Serve sees the flag after at most one poll timeout of 100 ms, so the join is short.
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
}

void NetBiosResponder::Serve()
{
    while (!stopping_) {
        pollfd entry{socket_.Get(), POLLIN, 0};
        // Covers both a timeout and an error, and goes back to look at stopping_.
        if (poll(&entry, 1, 100) <= 0)
            continue;
        // A longer datagram is cut to 576 bytes.
        std::array<std::uint8_t, 576> query{};
        sockaddr_in sender{};
        socklen_t length = sizeof sender;
        const ssize_t received = recvfrom(socket_.Get(), query.data(), query.size(), 0,
                                          reinterpret_cast<sockaddr*>(&sender), &length);
        if (received <= 0)
            continue;
        const auto answer = BuildNodeStatusAnswer(query.data(), static_cast<std::size_t>(received), netbiosName_);
        // Datagrams that are no matching query get neither an answer nor a log record.
        if (answer.empty())
            continue;
        sendto(socket_.Get(), answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&sender), length);
        char peer[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sender.sin_addr, peer, sizeof peer);
        log_.Write({{"kind", "netbios"}, {"peer", peer}});
    }
}
