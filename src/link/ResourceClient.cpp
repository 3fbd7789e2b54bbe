#include "ResourceClient.h"

#include "LinkDiagnostics.h"
#include "LinkResult.h"
#include "LinkSettings.h"
#include "ResourceCodec.h"
#include "SocketHandle.h"
#include "SocketWait.h"
#include "WireDump.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <netinet/in.h>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

enum class ReceiveEnd { Complete, Closed, Failed };

std::optional<in_addr> AddressOf(const std::string& host)
{
    in_addr address{};
    if (::inet_aton(host.c_str(), &address) != 0)
        return address;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

bool ConnectWithin(int descriptor, const sockaddr_in& target)
{
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false;
    if (WaitForSocket(descriptor, SocketEvent::Writable, Clock::now() + kResourceConnectTimeout) != 1)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

bool SendAll(int connection, const ResourceBytes& request)
{
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t count = ::send(connection, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        sent += static_cast<std::size_t>(count);
    }
    return true;
}

// Reads until the answer is whole, the camera closes, the bound expires or the cap is reached.
ReceiveEnd ReceiveAnswer(int connection, int headerLength, ResourceBytes& answer)
{
    const auto deadline = Clock::now() + kResourceAnswerTimeout;
    std::uint8_t chunk[4096];
    while (answer.size() < kMaxResourceAnswer) {
        const int ready = WaitForSocket(connection, SocketEvent::Readable, deadline);
        if (ready != 1) {
            if (ready == 0)
                errno = ETIMEDOUT;
            return ReceiveEnd::Failed;
        }
        const std::size_t room = std::min(sizeof chunk, kMaxResourceAnswer - answer.size());
        const ssize_t count = ::recv(connection, chunk, room, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return ReceiveEnd::Failed;
        if (count == 0)
            return ReceiveEnd::Closed;
        answer.insert(answer.end(), chunk, chunk + count);
        if (IsAnswerComplete(answer, headerLength))
            return ReceiveEnd::Complete;
    }
    return ReceiveEnd::Complete;
}

int AcceptExchange(int connection, int headerLength, const ResourceBytes& request, std::uint8_t acceptCode)
{
    LogWireBytes("send", request, headerLength);
    if (!SendAll(connection, request)) {
        LinkDiagnostic("send: h_errno = %d\n", errno);
        return kLinkSocketFailure;
    }
    ResourceBytes answer;
    ReceiveAnswer(connection, headerLength, answer);
    LogWireBytes("received", answer, headerLength);
    return DecodeAcceptAnswer(answer, headerLength, acceptCode);
}

}  // namespace

int ResourceConnect(const std::string& host)
{
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsValid())
        return kLinkSocketFailure;
    if (!SetSocketNonBlocking(socket.Get(), true)) {
        LinkDiagnostic("ioctlsocket: h_errno = %d\n", errno);
        return kLinkSocketFailure;
    }
    const auto address = AddressOf(host);
    if (!address) {
        LinkDiagnostic("gethostbyname: can't resolve host\n");
        return kLinkResolveFailure;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kResourcePort);
    target.sin_addr = *address;
    if (!ConnectWithin(socket.Get(), target))
        return kLinkSocketFailure;
    if (!SetSocketNonBlocking(socket.Get(), false)) {
        LinkDiagnostic("ioctlsocket: h_errno = %d\n", errno);
        return kLinkSocketFailure;
    }
    return socket.Release();
}

void ResourceClose(int connection)
{
    if (connection >= 0)
        ::close(connection);
}

int ResourceLogin(int headerLength, int connection)
{
    const auto password = CurrentLinkSettings().password;
    return AcceptExchange(connection, headerLength, EncodeLoginRequest(headerLength, kLoginUser, password),
                          kLoginAccepted);
}

int ResourceGet(int headerLength, int connection, std::string_view path, ResourceValuePtr& value)
{
    const ResourceBytes request = EncodeGetRequest(headerLength, path);
    LogWireBytes("send", request, headerLength);
    if (!SendAll(connection, request))
        return kLinkSocketFailure;
    ResourceBytes answer;
    if (ReceiveAnswer(connection, headerLength, answer) == ReceiveEnd::Failed && answer.empty()) {
        LinkDiagnostic("recv: h_errno = %d\n", errno);
        return kLinkSocketFailure;
    }
    LogWireBytes("received", answer, headerLength);
    return DecodeValueAnswer(answer, headerLength, value);
}

int ResourceSet(const ResourceValue& value, int headerLength, int connection, std::string_view path)
{
    const auto request = EncodeSetRequest(headerLength, value, path);
    if (!request)
        return kLinkBadAnswer;
    return AcceptExchange(connection, headerLength, *request, kSetAccepted);
}
