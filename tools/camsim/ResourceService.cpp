/*
 * Runs the request loop of each connection: Serve collects bytes until a whole request is there,
 * decodes it, has Answer work out the result against the shared table, logs both and sends the
 * answer through Reply. The simulated faults act at set points on that path: Close before anything
 * is read, Silent after logging, the others in Reply. Answer knows nothing of them, so the log
 * shows the answer as worked out even when the client receives something else. Logins are kept by
 * peer under loginMutex_ and hold across connections.
 */
#include "ResourceService.h"

#include "DeviceResourceAccess.h"
#include "ResourceCodec.h"

#include <QJsonObject>

#include <chrono>
#include <sys/socket.h>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kValueAnswer = 0x02;
constexpr std::uint8_t kErrorAnswer = 0xFF;

Bytes Error(std::uint8_t code)
{
    return {kErrorAnswer, code};
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error return; otherwise SIGPIPE would end the whole process by default.
bool SendAll(int descriptor, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(descriptor, bytes, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        bytes += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

// Makes a set value readable for the log. A value that does not decode, or whose type has no case
// here, such as a list, becomes JSON null, and the request is logged all the same.
QJsonValue JsonOfValue(std::uint8_t type, const Bytes& wire)
{
    const ResourceValuePtr value = DecodeResourceValue(type, wire);
    if (!value)
        return QJsonValue();
    switch (value->type) {
    case kResourceTypeByte:
    case kResourceTypeInt: return value->payload.integer;
    case kResourceTypeReal: return value->payload.real;
    case kResourceTypeText: return QString::fromUtf8(value->payload.text);
    case kResourceTypeWideText: return QString::fromUtf16(value->payload.wideText);
    default: return QJsonValue();
    }
}

const char* KindName(ResourceRequest::Kind kind)
{
    switch (kind) {
    case ResourceRequest::Kind::Login: return "login";
    case ResourceRequest::Kind::Get: return "get";
    case ResourceRequest::Kind::Set: return "set";
    default: return "unknown";
    }
}

}  // namespace

ResourceService::ResourceService(const CamsimOptions& options, ResourceTable& table, CamsimLog& log)
    : options_(options), table_(table), log_(log)
{
}

void ResourceService::Start()
{
    server_.Start([this](const ConnectionServer::Connection& connection) { Serve(connection); });
}

// Takes loginMutex_ itself, so a caller must not already hold it: std::mutex cannot be locked
// twice by one thread.
bool ResourceService::LoggedIn(const std::string& peer)
{
    std::lock_guard lock(loginMutex_);
    return loggedInPeers_.count(peer) > 0;
}

// The order of the checks decides which error a client sees. A login is handled before the login
// requirement, or nobody could ever log in, and an unknown request gets kCodeBadRequest even from
// a peer that has not logged in.
Bytes ResourceService::Answer(const ResourceRequest& request, const std::string& peer)
{
    using Kind = ResourceRequest::Kind;
    if (request.kind == Kind::Login) {
        if (request.user != kLoginUser || request.password != options_.password)
            return Error(kCodeWrongPassword);
        // Logging in again changes nothing, and a later failed login does not take the peer out of
        // the set.
        std::lock_guard lock(loginMutex_);
        loggedInPeers_.insert(peer);
        return {kLoginAccepted, 0};
    }
    if (request.kind == Kind::Unknown)
        return Error(kCodeBadRequest);
    if (options_.requireLogin && !LoggedIn(peer))
        return Error(170);
    if (request.kind == Kind::Get) {
        const auto entry = table_.Get(request.path);
        if (!entry)
            return Error(kCodeNoSuchResource);
        // The answer is the marker, the type code and the stored bytes unchanged, so a four-byte
        // value makes a six-byte answer.
        Bytes answer{kValueAnswer, entry->type};
        answer.insert(answer.end(), entry->wireValue.begin(), entry->wireValue.end());
        return answer;
    }
    // Only a set gets this far, so button paths can still be read while refuseButton is on. The
    // refusal comes before the table is touched.
    if (options_.refuseButton && IsButtonPath(request.path))
        return Error(160);
    if (!IsSendableResourceType(request.type))
        return Error(kCodeBadRequest);
    // Replaces the type along with the value, and creates the path if the table does not have it
    // yet.
    table_.Set(request.path, {request.type, request.value});
    return {kSetAccepted, 0};
}

void ResourceService::Serve(const ConnectionServer::Connection& connection)
{
    // Told on the category only: the request log holds requests, as its readers expect.
    qCInfo(lcCamsim).noquote() << CamsimLogLine(
        {{"kind", "connect"}, {"conn", connection.number}, {"peer", QString::fromStdString(connection.peer)}});
    if (options_.misbehaviour == Misbehaviour::Close)
        return;
    Bytes pending;
    std::uint8_t chunk[4096];
    while (!server_.Stopping()) {
        // Looks at the buffered bytes before receiving: one recv can bring several requests, and
        // the later ones must be answered without waiting for more data.
        const std::size_t length = CompleteRequestLength(pending, options_.frameHeader);
        if (length == 0) {
            const ssize_t count = ::recv(connection.descriptor, chunk, sizeof chunk, 0);
            // Ends on a closed connection, an error or too much data. The limit counts everything
            // buffered, header included: 65000 bytes waiting plus a chunk of 600 passes 65536 and
            // drops the client.
            if (count <= 0 || pending.size() + static_cast<std::size_t>(count) > kMaxRequestSize)
                return;
            pending.insert(pending.end(), chunk, chunk + count);
            continue;
        }
        const std::size_t headerLength = options_.frameHeader ? kFrameHeaderLength : 0;
        const auto request = DecodeResourceRequest(std::span(pending).subspan(headerLength, length - headerLength));
        // The decoded request owns copies of its bytes, so they can go from the buffer now.
        // Erasing before decoding would pull them from under the span.
        pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(length));
        const Bytes answer = Answer(request, connection.peer);
        // Comes before the Silent check, so a request that never gets an answer is still logged.
        Log(connection, request, answer);
        if (options_.misbehaviour == Misbehaviour::Silent) {
            HoldUntilClosed(connection.descriptor);
            return;
        }
        Reply(connection.descriptor, answer);
    }
}

void ResourceService::Reply(int descriptor, Bytes message)
{
    // Replaced before the frame header is built, so the header gives the true length of the
    // garbage, 3.
    if (options_.misbehaviour == Misbehaviour::Garbage)
        message = {0x42, 0x41, 0x44};
    Bytes answer;
    if (options_.frameHeader) {
        const auto size = static_cast<std::uint32_t>(message.size());
        // The same layout that CompleteRequestLength reads: eight bytes, the last four being the
        // length with the highest byte first. A message of 258 bytes ends its header with 0, 1, 2.
        answer = {0xFE, 0, 0, 0, static_cast<std::uint8_t>(size >> 24), static_cast<std::uint8_t>(size >> 16),
                  static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
    }
    answer.insert(answer.end(), message.begin(), message.end());

    if (options_.misbehaviour == Misbehaviour::Slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.slowMilliseconds));
    if (options_.misbehaviour == Misbehaviour::Split) {
        // The first piece ends inside the message, so a reader must join the two.
        const std::size_t first = answer.size() / 2;
        // A two-byte answer goes out as one byte and one byte. If the first piece fails, the
        // client is gone and the pause is skipped.
        if (!SendAll(descriptor, answer.data(), first))
            return;
        // Without the pause TCP could deliver both pieces in a single read, and the client's
        // joining would go untested.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SendAll(descriptor, answer.data() + first, answer.size() - first);
        return;
    }
    SendAll(descriptor, answer.data(), answer.size());
}

// Reads and discards what the client still sends, so the connection stays open without an answer
// until the client closes it, recv fails or the server stops.
void ResourceService::HoldUntilClosed(int descriptor)
{
    std::uint8_t chunk[256];
    while (!server_.Stopping() && ::recv(descriptor, chunk, sizeof chunk, 0) > 0) {
    }
}

void ResourceService::Log(const ConnectionServer::Connection& connection, const ResourceRequest& request,
                          const Bytes& answer)
{
    QJsonObject record{{"conn", connection.number},
                       {"kind", KindName(request.kind)},
                       {"header", options_.frameHeader},
                       {"peer", QString::fromStdString(connection.peer)}};
    if (request.kind == ResourceRequest::Kind::Login) {
        record.insert("user", QString::fromStdString(request.user));
        // Taken from the answer instead of checking the password a second time, so log and answer
        // cannot disagree. The password itself is left out of the record.
        record.insert("accepted", answer.size() == 2 && answer[0] == kLoginAccepted);
    } else if (request.kind != ResourceRequest::Kind::Unknown) {
        record.insert("path", QString::fromStdString(request.path));
    }
    if (request.kind == ResourceRequest::Kind::Set) {
        record.insert("type", request.type);
        record.insert("value", JsonOfValue(request.type, request.value));
    }
    // The error code, or 0 for success: an answer of 0xFF, 170 is logged as 170. Both size and
    // marker are checked, because a get answer also has a second byte, its type.
    record.insert("result", answer.size() == 2 && answer[0] == kErrorAnswer ? answer[1] : 0);
    log_.Write(record);
}
