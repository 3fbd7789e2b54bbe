/*
 * Holds one telnet conversation per connection: it sends the opening offers, then feeds whatever
 * arrives to a parser and logs each event. Negotiation commands may get a reply from
 * TelnetServerReply, while text lines are only logged. The loop runs until the client closes or
 * receiving fails.
 */
#include "TelnetService.h"

#include "TelnetServerParser.h"

#include <QByteArray>
#include <QJsonObject>

#include <sys/socket.h>

namespace {

// The result of send is not looked at; after a lost connection the recv in Serve ends the
// conversation. MSG_NOSIGNAL keeps such a send from raising SIGPIPE.
void SendText(int descriptor, const std::string& bytes)
{
    ::send(descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

}  // namespace

void TelnetService::Start()
{
    server_.Start([this](const ConnectionServer::Connection& connection) { Serve(connection); });
}

void TelnetService::Serve(const ConnectionServer::Connection& connection)
{
    log_.Write({{"conn", connection.number}, {"kind", "telnet-connect"}, {"peer", QString::fromStdString(connection.peer)}});
    // Three commands of three bytes each. TelnetServerReply counts on exactly these offers, so
    // change both together. No byte is zero, so the conversion from a C string keeps all nine.
    SendText(connection.descriptor, "\xFF\xFD\x18\xFF\xFB\x01\xFF\xFB\x03");
    // Lives outside the loop, because a command or line may be split between two reads.
    TelnetServerParser parser;
    std::uint8_t chunk[4096];
    for (;;) {
        const ssize_t count = ::recv(connection.descriptor, chunk, sizeof chunk, 0);
        // A line the client has not ended by now is dropped without a log entry.
        if (count <= 0)
            return;
        for (const auto& event : parser.Feed(std::span(chunk, static_cast<std::size_t>(count)))) {
            if (event.kind == TelnetServerParser::Event::Kind::Line) {
                log_.Write({{"conn", connection.number}, {"kind", "telnet"}, {"line", QString::fromStdString(event.bytes)}});
                continue;
            }
            const QByteArray bytes(event.bytes.data(), static_cast<qsizetype>(event.bytes.size()));
            // Hex because command bytes are not readable text: DO ECHO is logged as "fffd01". It
            // is logged before the reply is worked out, so commands that need no answer appear
            // too.
            log_.Write({{"conn", connection.number}, {"kind", "telnet-option"}, {"bytes", QString::fromLatin1(bytes.toHex())}});
            if (const auto reply = TelnetServerReply(event.bytes); !reply.empty())
                SendText(connection.descriptor, reply);
        }
    }
}
