#pragma once

#include "CamsimLog.h"
#include "CamsimOptions.h"
#include "ConnectionServer.h"
#include "ResourceRequest.h"
#include "ResourceTable.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

// The simulated camera's resource service: login, get and set over TCP, one or more requests per
// connection, every decoded request written to the log.
class ResourceService {
public:
    // Error codes of this camera besides 160 and 170.
    static constexpr std::uint8_t kCodeWrongPassword = 1;
    static constexpr std::uint8_t kCodeNoSuchResource = 2;
    static constexpr std::uint8_t kCodeBadRequest = 3;

    ResourceService(const CamsimOptions& options, ResourceTable& table, CamsimLog& log);

    bool Listen() { return server_.Listen(options_.address, options_.port); }
    std::uint16_t Port() const { return server_.Port(); }
    void Start();
    void Stop() { server_.Stop(); }

    // The answer message (without frame header) to one request from `peer`.
    std::vector<std::uint8_t> Answer(const ResourceRequest& request, const std::string& peer);

private:
    void Serve(const ConnectionServer::Connection& connection);
    void Reply(int descriptor, std::vector<std::uint8_t> message);
    void HoldUntilClosed(int descriptor);
    void Log(const ConnectionServer::Connection& connection, const ResourceRequest& request,
             const std::vector<std::uint8_t>& answer);
    bool LoggedIn(const std::string& peer);

    const CamsimOptions& options_;
    ResourceTable& table_;
    CamsimLog& log_;
    ConnectionServer server_;
    std::mutex loginMutex_;
    std::set<std::string> loggedInPeers_;  // the camera keeps a login beyond its connection
};
