#pragma once

#include "BrowseResult.h"

#include <functional>
#include <string>

// One successful resolve reply: the announced service's host target and its IPv4 address
// (the last one the host name lookup gave; empty when it gave none).
struct ResolvedService {
    std::string serviceName;
    std::string hostTarget;
    std::string address;
};

// What the DNS-SD handlers need of a browser: CBonjourScanner is the real one, tests fake it.
// The callbacks run inside PollReplies, on the thread that calls it.
class IServiceBrowser {
public:
    using BrowseCallback = std::function<void(const BrowseResult&)>;
    using ResolveCallback = std::function<void(const ResolvedService&)>;

    virtual ~IServiceBrowser() = default;
    virtual void SetCallbacks(BrowseCallback onBrowse, ResolveCallback onResolve) = 0;
    virtual bool StartBrowsing(const std::string& type, const std::string& domain) = 0;
    virtual void StopBrowsing() = 0;
    virtual bool ResolveService(const BrowseResult& browseResult) = 0;
    // Ends the resolve requests made for this service name (any letter case) on this interface.
    virtual void EndResolve(const BrowseResult& browseResult) = 0;
    // One pass: waits at most a second for replies and dispatches those that arrived.
    virtual void PollReplies() = 0;
};
