#include "HostileConnection.h"

#include "ConnectionServer.h"
#include "ResourceRequest.h"

#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace {

constexpr auto kSlice = std::chrono::milliseconds(50);

bool Readable(int fd, std::chrono::milliseconds wait)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, static_cast<int>(wait.count())) > 0;
}

}  // namespace

bool HostileConnection::Stopping() const
{
    return server_.Stopping();
}

std::optional<HostileConnection::Request> HostileConnection::ReadRequest()
{
    std::uint8_t chunk[4096];
    for (;;) {
        const bool framed = !pending_.empty() && pending_[0] == 0xFE;
        const std::size_t length = CompleteRequestLength(pending_, framed);
        if (length > 0) {
            Request request;
            request.framed = framed;
            const std::size_t skip = framed ? 8 : 0;
            if (length > skip)
                request.kind = pending_[skip];
            const auto decoded = DecodeResourceRequest(std::span(pending_).subspan(skip, length - skip));
            request.path = decoded.path;
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
            return request;
        }
        if (Stopping())
            return std::nullopt;
        if (!Readable(fd_, kSlice))
            continue;
        const ssize_t count = ::recv(fd_, chunk, sizeof chunk, 0);
        if (count <= 0 || pending_.size() + static_cast<std::size_t>(count) > kMaxRequestSize)
            return std::nullopt;
        pending_.insert(pending_.end(), chunk, chunk + count);
    }
}

bool HostileConnection::Send(const Bytes& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size() && !Stopping()) {
        const ssize_t count = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return sent == bytes.size();
}

bool HostileConnection::Send(const std::string& bytes)
{
    return Send(Bytes(bytes.begin(), bytes.end()));
}

bool HostileConnection::Drip(const Bytes& bytes, std::chrono::milliseconds pause)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && !Pause(pause))
            return false;
        if (!Send(Bytes{bytes[i]}))
            return false;
    }
    return true;
}

HostileConnection::Bytes HostileConnection::Frame(const Request& request, const Bytes& message,
                                                  std::optional<std::uint32_t> announced)
{
    if (!request.framed)
        return message;
    const std::uint32_t size = announced.value_or(static_cast<std::uint32_t>(message.size()));
    Bytes framed{0xFE, 0, 0, 0, static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                 static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    framed.insert(framed.end(), message.begin(), message.end());
    return framed;
}

bool HostileConnection::Pause(std::chrono::milliseconds duration) const
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!Stopping()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::milliseconds(0))
            return true;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, kSlice));
    }
    return false;
}

void HostileConnection::HoldWithoutReading() const
{
    // A peer that closes shows as POLLRDHUP without anything being read.
    while (!Stopping()) {
        pollfd entry{fd_, POLLRDHUP, 0};
        if (::poll(&entry, 1, static_cast<int>(kSlice.count())) > 0
            && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return;
    }
}

void HostileConnection::DrainUntilClosed() const
{
    std::uint8_t chunk[4096];
    while (!Stopping()) {
        if (!Readable(fd_, kSlice))
            continue;
        if (::recv(fd_, chunk, sizeof chunk, 0) <= 0)
            return;
    }
}

void HostileConnection::Reset() const
{
    const linger hard{1, 0};
    // Closing the descriptor (the server does) now sends a reset.
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
}
