#pragma once

#include "CamsimLog.h"
#include "ConnectionServer.h"

#include <string>

// The simulated camera's telnet command channel: opens with DO TERMINAL-TYPE, WILL ECHO and
// WILL SUPPRESS-GO-AHEAD, answers the client's negotiation and logs every command it receives
// ("telnet-option", bytes in hex) and every text line ("telnet", with "bt" lines being buttons).
class TelnetService {
public:
    explicit TelnetService(CamsimLog& log) : log_(log) {}

    bool Listen(const std::string& address, std::uint16_t port) { return server_.Listen(address, port); }
    std::uint16_t Port() const { return server_.Port(); }
    void Start();
    void Stop() { server_.Stop(); }

private:
    void Serve(const ConnectionServer::Connection& connection);

    CamsimLog& log_;
    ConnectionServer server_;
};
