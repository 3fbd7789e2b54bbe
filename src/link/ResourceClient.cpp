/*
 * Speaks the camera's resource protocol over TCP: it connects, sends one encoded request, gathers
 * the answer until it is whole and hands it to the codec. ResourceConnect yields a blocking
 * descriptor that the caller owns; login, get and set use it without closing it. Connecting,
 * sending and receiving each have their own time bound. The result code and the LinkFailure are
 * set separately, and an error code from the camera comes with LinkFailure::None, so callers must
 * judge success by the result.
 */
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

void Tell(LinkFailure* failure, LinkFailure why)
{
    if (failure)
        *failure = why;
}

std::optional<in_addr> AddressOf(const std::string& host)
{
    in_addr address{};
    // A numeric IPv4 address is taken as it is, without a name lookup.
    if (::inet_aton(host.c_str(), &address) != 0)
        return address;
    addrinfo hints{};
    // Asking for IPv4 only is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    // The address is copied out before the list that holds it is freed. Only the first address
    // found is tried.
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    ::freeaddrinfo(found);
    return address;
}

// Needs a non-blocking descriptor; on a blocking one, connect itself would wait and the time bound
// would not apply.
LinkFailure ConnectWithin(int descriptor, const sockaddr_in& target)
{
    if (::connect(descriptor, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0)
        return LinkFailure::None;
    if (errno != EINPROGRESS)
        return LinkFailure::Refused;
    const int ready = WaitForSocket(descriptor, SocketEvent::Writable, Clock::now() + kResourceConnectTimeout);
    if (ready == 0)
        return LinkFailure::ConnectTimeout;
    int error = 0;
    socklen_t length = sizeof error;
    // A socket becomes writable when the connection fails as well as when it succeeds, so SO_ERROR
    // has to tell the two apart. Other errors, such as an unreachable network, also count as
    // Refused.
    if (ready != 1 || ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return LinkFailure::Refused;
    return LinkFailure::None;
}

// Sends the whole request within the answer bound; a camera that stops reading cannot hold the
// calling thread.
LinkFailure SendWithin(int connection, const ResourceBytes& request)
{
    // One deadline covers the whole request, so a camera that takes a few bytes at a time cannot
    // extend it.
    const auto deadline = Clock::now() + kResourceAnswerTimeout;
    std::size_t sent = 0;
    while (sent < request.size()) {
        // The descriptor is in blocking mode by now, so MSG_DONTWAIT keeps send from waiting
        // beyond the deadline. MSG_NOSIGNAL turns a closed connection into an error return instead
        // of a SIGPIPE that would end the process.
        const ssize_t count =
            ::send(connection, request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count > 0) {
            // The kernel may take only a part: if 600 of 1000 bytes went out, the next round sends
            // the remaining 400.
            sent += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return LinkFailure::SendFailed;
        const int ready = WaitForSocket(connection, SocketEvent::Writable, deadline);
        if (ready == 0) {
            // A wait that runs out is no system error, so errno is set here for the caller's
            // diagnostic to report a timeout.
            errno = ETIMEDOUT;
            return LinkFailure::SendTimeout;
        }
        if (ready < 0)
            return LinkFailure::SendFailed;
    }
    return LinkFailure::None;
}

// Reads until the answer is whole. None when it is (also an answer without end marker that the
// camera ended by closing, by a quiet gap or by letting the bound pass, as AnswerProgress says);
// otherwise why it is not.
LinkFailure ReceiveAnswer(int connection, int headerLength, ResourceBytes& answer)
{
    // Set once for the whole answer; bytes that arrive do not move it.
    const auto deadline = Clock::now() + kResourceAnswerTimeout;
    std::uint8_t chunk[4096];
    AnswerProgress progress = AnswerProgress::Incomplete;
    while (answer.size() < kMaxResourceAnswer) {
        const bool quietEnds = progress == AnswerProgress::WholeAfterQuiet;
        // When the bytes so far may already be the whole answer, the wait shrinks to the quiet
        // gap, counted anew after each arrival but never past the deadline. Without this, an
        // answer that has no end marker would hold the caller until the full bound.
        const auto waitUntil = quietEnds ? std::min(deadline, Clock::now() + kListQuietGap) : deadline;
        const int ready = WaitForSocket(connection, SocketEvent::Readable, waitUntil);
        if (ready == 0) {
            // Silence completes an answer that was waiting for the quiet gap, or one that the
            // codec accepts as whole at the time limit.
            if (quietEnds || IsWholeAtTimeLimit(progress))
                return LinkFailure::None;
            errno = ETIMEDOUT;
            return answer.empty() ? LinkFailure::NoAnswer : LinkFailure::AnswerTimeout;
        }
        if (ready < 0)
            return LinkFailure::Reset;
        // Reading no more than the remaining room keeps the answer from growing past
        // kMaxResourceAnswer.
        const std::size_t room = std::min(sizeof chunk, kMaxResourceAnswer - answer.size());
        const ssize_t count = ::recv(connection, chunk, room, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return LinkFailure::Reset;
        // A return of 0 means the camera closed its side; whether that ends the answer or cuts it
        // short depends on the bytes received before.
        if (count == 0)
            return IsWholeAtClose(progress) ? LinkFailure::None : LinkFailure::ClosedEarly;
        answer.insert(answer.end(), chunk, chunk + count);
        // Judged over all bytes so far, not just the new chunk, because an answer can be split at
        // any byte.
        progress = AnswerProgressOf(answer, headerLength);
        if (progress == AnswerProgress::Complete)
            return LinkFailure::None;
    }
    // Reached when the cap is filled and the answer is still not Complete; one that is Complete at
    // exactly the cap has already returned above.
    return LinkFailure::TooLong;
}

// The verdict on a decoded answer: kLinkBadAnswer is a malformed answer.
int Decoded(int result, LinkFailure* failure)
{
    // A code from the camera, such as 170, is a well-formed answer and therefore gives None.
    Tell(failure, result == kLinkBadAnswer ? LinkFailure::Malformed : LinkFailure::None);
    return result;
}

// A login or set: a request, then an answer that accepts or gives a code.
int AcceptExchange(int connection, int headerLength, const ResourceBytes& request, std::uint8_t acceptCode,
                   LinkFailure* failure)
{
    LogWireBytes("send", request, headerLength);
    if (const LinkFailure sending = SendWithin(connection, request); sending != LinkFailure::None) {
        // Reported first, while errno still holds the value that SendWithin left.
        LinkErrnoDiagnostic("send", errno);
        Tell(failure, sending);
        return kLinkSocketFailure;
    }
    ResourceBytes answer;
    const LinkFailure receiving = ReceiveAnswer(connection, headerLength, answer);
    LogWireBytes("received", answer, headerLength);
    if (receiving != LinkFailure::None) {
        Tell(failure, receiving);
        // Each receive failure gives kLinkBadAnswer here, while ResourceGet gives
        // kLinkSocketFailure for NoAnswer and Reset. A silent camera thus yields -103 for a set
        // and -1 for a get, both with the reason NoAnswer.
        return kLinkBadAnswer;
    }
    return Decoded(DecodeAcceptAnswer(answer, headerLength, acceptCode), failure);
}

}  // namespace

int ResourceConnect(const std::string& host, LinkFailure* failure)
{
    // Preset for the early returns below that give no reason of their own; the later steps
    // overwrite it.
    Tell(failure, LinkFailure::Refused);
    SocketHandle socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.IsValid())
        return kLinkSocketFailure;
    // Non-blocking mode is needed only for the bounded connect and is taken back once the
    // connection stands.
    if (!SetSocketNonBlocking(socket.Get(), true)) {
        LinkErrnoDiagnostic("ioctlsocket", errno);
        return kLinkSocketFailure;
    }
    // The name lookup comes before the connect bound starts, so a slow resolver adds its own time
    // to the call.
    const auto address = AddressOf(host);
    if (!address) {
        LinkDiagnostic("gethostbyname: can't resolve host\n");
        Tell(failure, LinkFailure::Unresolvable);
        return kLinkResolveFailure;
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(kResourcePort);
    target.sin_addr = *address;
    if (const LinkFailure connecting = ConnectWithin(socket.Get(), target); connecting != LinkFailure::None) {
        Tell(failure, connecting);
        return kLinkSocketFailure;
    }
    // ReceiveAnswer calls recv without flags and expects a blocking descriptor.
    if (!SetSocketNonBlocking(socket.Get(), false)) {
        LinkErrnoDiagnostic("ioctlsocket", errno);
        return kLinkSocketFailure;
    }
    Tell(failure, LinkFailure::None);
    // Ownership passes to the caller, who must close the descriptor; on the earlier returns the
    // handle closes it.
    return socket.Release();
}

void ResourceClose(int connection)
{
    // A negative value is ignored, so the result of a failed ResourceConnect may be passed in.
    if (connection >= 0)
        ::close(connection);
}

int ResourceLogin(int headerLength, int connection, LinkFailure* failure)
{
    // Read afresh for each login, so a password set through SetLinkSettings applies from the next
    // login on.
    const auto password = CurrentLinkSettings().password;
    return AcceptExchange(connection, headerLength, EncodeLoginRequest(headerLength, kLoginUser, password),
                          kLoginAccepted, failure);
}

int ResourceGet(int headerLength, int connection, std::string_view path, ResourceValuePtr& value,
                LinkFailure* failure)
{
    const ResourceBytes request = EncodeGetRequest(headerLength, path);
    LogWireBytes("send", request, headerLength);
    if (const LinkFailure sending = SendWithin(connection, request); sending != LinkFailure::None) {
        Tell(failure, sending);
        return kLinkSocketFailure;
    }
    ResourceBytes answer;
    const LinkFailure receiving = ReceiveAnswer(connection, headerLength, answer);
    LogWireBytes("received", answer, headerLength);
    // These two mean that nothing came or that the connection broke, and count as socket failures.
    // An answer that began but stayed incomplete or grew too long counts as a bad answer below.
    if (receiving == LinkFailure::NoAnswer || receiving == LinkFailure::Reset) {
        LinkErrnoDiagnostic("recv", errno);
        Tell(failure, receiving);
        return kLinkSocketFailure;
    }
    if (receiving != LinkFailure::None) {
        Tell(failure, receiving);
        return kLinkBadAnswer;
    }
    // The value is handed only to this step, so a failed send or receive leaves the caller's value
    // as it was.
    return Decoded(DecodeValueAnswer(answer, headerLength, value), failure);
}

int ResourceSet(const ResourceValue& value, int headerLength, int connection, std::string_view path,
                LinkFailure* failure)
{
    const auto request = EncodeSetRequest(headerLength, value, path);
    // A value that cannot be encoded ends the call before anything is sent, so the camera sees no
    // part of the request.
    if (!request) {
        Tell(failure, LinkFailure::Unsendable);
        return kLinkBadAnswer;
    }
    return AcceptExchange(connection, headerLength, *request, kSetAccepted, failure);
}
