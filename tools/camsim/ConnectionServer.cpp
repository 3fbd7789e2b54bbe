/*
 * Accepts TCP connections on one thread and runs the handler for each on a thread of its own.
 * Listen must succeed before Start, which hands over to AcceptLoop; Serve then carries one
 * connection from handler to close. The mutex guards the worker list and the set of open
 * descriptors, through which Stop wakes handlers that are blocked. A stopped server cannot be
 * started again, since stopping_ is never reset.
 */
#include "ConnectionServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

std::atomic<int> connectionCounter{0};

}  // namespace

bool ConnectionServer::Listen(const std::string& address, std::uint16_t port)
{
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsValid())
        return false;
    // Lets a restarted simulator bind its port while old connections still linger in TIME_WAIT.
    const int yes = 1;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &local.sin_addr) != 1)
        return false;
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0
        || ::listen(socket.Get(), 128) != 0)
        return false;
    // Reads the address back, since for port 0 the system has just picked the real one.
    socklen_t length = sizeof local;
    ::getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&local), &length);
    boundPort_ = ntohs(local.sin_port);
    listener_ = std::move(socket);
    return true;
}

void ConnectionServer::Start(Handler connectionHandler)
{
    handler_ = std::move(connectionHandler);
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

void ConnectionServer::Stop()
{
    // Only the first call does the work, so the destructor may follow an explicit Stop.
    if (stopping_.exchange(true))
        return;
    if (listener_.IsValid())
        ::shutdown(listener_.Get(), SHUT_RDWR);  // wakes accept()
    if (acceptThread_.joinable())
        acceptThread_.join();
    {
        std::lock_guard lock(mutex_);
        for (const int descriptor : openDescriptors_)
            ::shutdown(descriptor, SHUT_RDWR);  // wakes handlers blocked in recv()
    }
    // The lock is released by now, because Serve needs it to finish. With the accept thread
    // joined, no worker can be added during this walk.
    for (auto& worker : workers_)
        worker->thread.join();
    workers_.clear();
    listener_.Close();
}

void ConnectionServer::AcceptLoop()
{
    while (!stopping_) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int descriptor = ::accept4(listener_.Get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (descriptor < 0) {
            if (stopping_)
                break;
            continue;
        }
        const int noDelay = 1;
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof noDelay);
        char dotted[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, dotted, sizeof dotted);

        // Takes the mutex itself, so it must run before the lock below.
        ReapFinishedWorkers();
        std::lock_guard lock(mutex_);
        // Entered before the thread starts, so that Serve's erase cannot come first.
        openDescriptors_.insert(descriptor);
        auto& worker = *workers_.emplace_back(std::make_unique<Worker>());
        worker.thread = std::thread([this, descriptor, peerText = std::string(dotted), &worker] {
            Serve(descriptor, peerText, worker);
        });
    }
}

void ConnectionServer::Serve(int descriptor, const std::string& peer, Worker& worker)
{
    {
        // Declared before the lock and so destroyed after it: the descriptor leaves the set before
        // the socket closes. Otherwise Stop could shut down a reused number.
        SocketHandle owned(descriptor);
        handler_(Connection{descriptor, ++connectionCounter, peer});
        std::lock_guard lock(mutex_);
        openDescriptors_.erase(descriptor);
    }
    // Set last, so that a reaper's join has next to nothing to wait for.
    worker.done = true;
}

void ConnectionServer::ReapFinishedWorkers()
{
    std::lock_guard lock(mutex_);
    for (auto it = workers_.begin(); it != workers_.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
}
