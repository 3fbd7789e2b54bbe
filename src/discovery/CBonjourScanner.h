#pragma once

#include "IServiceBrowser.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The DNS-SD browser over avahi's dns_sd compatibility library (avahi-daemon at run time):
// one browse operation and one resolve request per resolved service, each running operation
// with its own descriptor that PollReplies waits on with poll(). It knows nothing of devices or
// menus; it reports through the two callbacks. Without a DNS-SD service on the machine
// StartBrowsing fails and PollReplies only waits.
//
// Resolves are bounded (ResolvePlan.h): ResolveService queues the request, and PollReplies
// starts waiting requests as places free up, at most kMaxRunningResolves at once, so that the
// descriptors and threads the library takes stay bounded whatever the network announces.
//
// Threading: one thread (the discovery worker, or vexo-ctl's main thread) does everything,
// callbacks included. No lock.
class CBonjourScanner : public IServiceBrowser {
public:
    // Turns a host target into its IPv4 addresses, in order.
    using AddressLookup = std::function<std::vector<std::string>(const std::string& hostName)>;
    // Run before browsing begins (the neighbour-cache flush); none: nothing is run.
    using BeforeBrowsing = std::function<void()>;

    static constexpr std::chrono::milliseconds kPollWait{1000};

    explicit CBonjourScanner(BeforeBrowsing beforeBrowsing = {}, AddressLookup lookup = {});
    ~CBonjourScanner() override;
    CBonjourScanner(const CBonjourScanner&) = delete;
    CBonjourScanner& operator=(const CBonjourScanner&) = delete;

    void SetCallbacks(BrowseCallback onBrowse, ResolveCallback onResolve) override;
    bool StartBrowsing(const std::string& type, const std::string& domain) override;
    void StopBrowsing() override;
    bool ResolveService(const BrowseResult& browseResult) override;
    void EndResolve(const BrowseResult& browseResult) override;
    void PollReplies() override;

    bool IsBrowsing() const { return browseHandle_ != nullptr; }
    std::size_t ResolveRequestCount() const { return requests_.size(); }
    std::size_t RunningResolveCount() const;

    // A resolve reply as the scanner reports it: the host target looked up, the last address kept.
    static ResolvedService MakeResolvedService(const std::string& serviceName, const std::string& hostTarget,
                                               const AddressLookup& lookup);

    struct ResolveRequest;
    // Called from the library's reply functions.
    void OnBrowseReply(const BrowseResult& result);
    void OnResolveReply(ResolveRequest& request, const std::string& hostTarget);
    void OnResolveFailed(ResolveRequest& request);

private:
    // Ends and starts resolve operations as ResolvePlan decides. Never called while a reply is
    // being dispatched: ending an operation inside its own reply would free what is in use.
    void RunResolvePlan();
    void StartResolve(ResolveRequest& request);
    // Waits at most kPollWait for replies of the running operations and dispatches them.
    void DispatchReplies();

    BeforeBrowsing beforeBrowsing_;
    AddressLookup lookup_;
    std::vector<std::unique_ptr<ResolveRequest>> requests_;
    void* browseHandle_ = nullptr;  // DNSServiceRef
    std::string browseType_;
    std::string browseDomain_;
    BrowseCallback onBrowse_;
    ResolveCallback onResolve_;
};
