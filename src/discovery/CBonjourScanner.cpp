/*
 * Browses for services and resolves them through the DNS-SD library, driven wholly by repeated
 * PollReplies calls. StartBrowsing opens the browse operation, ResolveService queues requests, and
 * each PollReplies starts queued requests, waits for replies and dispatches them. The library's C
 * reply functions turn its arguments into calls on the scanner, which hands results to the two
 * callbacks. The request list is the shared state: its entries move from waiting to running to
 * ended, and leave it only through EndResolve or StopBrowsing.
 */
#include "CBonjourScanner.h"

#include "HostAddresses.h"
#include "ResolvePlan.h"

#include <dns_sd.h>
#include <poll.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>

// The library holds this object's address as the reply context while the operation runs, so it
// must not move. The list therefore holds pointers, which keep the address stable when the vector
// grows.
struct CBonjourScanner::ResolveRequest {
    CBonjourScanner* scanner = nullptr;
    DNSServiceRef handle = nullptr;
    std::string serviceName;
    std::string serviceType;
    std::string domain;
    std::uint32_t interfaceIndex = 0;
    std::unique_ptr<ResolvedService> resolved;
    ResolveSlot slot;

    // Frees the operation but leaves the request listed. Clearing the handle keeps the destructor
    // from freeing it a second time and makes DispatchReplies pass the request over.
    void End()
    {
        if (handle != nullptr)
            DNSServiceRefDeallocate(handle);
        handle = nullptr;
        slot.phase = ResolveSlot::Phase::Ended;
    }

    ~ResolveRequest()
    {
        if (handle != nullptr)
            DNSServiceRefDeallocate(handle);
    }
};

namespace {

void DNSSD_API BrowseReply(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex, DNSServiceErrorType errorCode,
                           const char* serviceName, const char* serviceType, const char* replyDomain, void* context)
{
    if (errorCode != kDNSServiceErr_NoError || context == nullptr)
        return;
    BrowseResult result;
    result.interfaceIndex = interfaceIndex;
    result.serviceName = serviceName != nullptr ? serviceName : "";
    result.serviceType = serviceType != nullptr ? serviceType : "";
    result.domain = replyDomain != nullptr ? replyDomain : "";
    // A reply without the add flag reports that the service has gone; it is passed on with added
    // false, not dropped.
    result.added = (flags & kDNSServiceFlagsAdd) != 0;
    static_cast<CBonjourScanner*>(context)->OnBrowseReply(result);
}

void DNSSD_API ResolveReply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode, const char*,
                            const char* hostTarget, uint16_t, uint16_t, const unsigned char*, void* context)
{
    if (context == nullptr)
        return;
    auto* request = static_cast<CBonjourScanner::ResolveRequest*>(context);
    // A failure is reported too, because the request has to be marked answered before its place
    // can go to another.
    if (errorCode != kDNSServiceErr_NoError)
        request->scanner->OnResolveFailed(*request);
    else
        request->scanner->OnResolveReply(*request, hostTarget != nullptr ? hostTarget : "");
}

bool SameService(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

// An empty lookup is replaced by LookUpHostAddresses, so OnResolveReply can call lookup_ without
// testing it. An empty beforeBrowsing stays empty and is tested before use.
CBonjourScanner::CBonjourScanner(BeforeBrowsing beforeBrowsing, AddressLookup lookup)
    : beforeBrowsing_(std::move(beforeBrowsing)), lookup_(lookup ? std::move(lookup) : AddressLookup(&LookUpHostAddresses))
{
}

CBonjourScanner::~CBonjourScanner()
{
    StopBrowsing();
}

void CBonjourScanner::SetCallbacks(BrowseCallback onBrowse, ResolveCallback onResolve)
{
    onBrowse_ = std::move(onBrowse);
    onResolve_ = std::move(onResolve);
}

bool CBonjourScanner::StartBrowsing(const std::string& type, const std::string& domain)
{
    // Starting again drops the former browse and all its resolve requests, so no reply of the old
    // operation can arrive among the new ones.
    StopBrowsing();
    if (beforeBrowsing_)
        beforeBrowsing_();
    browseType_ = type;
    browseDomain_ = domain;
    DNSServiceRef handle = nullptr;
    if (DNSServiceBrowse(&handle, 0, 0, browseType_.c_str(), browseDomain_.c_str(), &BrowseReply, this)
        != kDNSServiceErr_NoError) {
        if (handle != nullptr)
            DNSServiceRefDeallocate(handle);
        StopBrowsing();
        return false;
    }
    browseHandle_ = handle;
    return true;
}

void CBonjourScanner::StopBrowsing()
{
    if (browseHandle_ != nullptr) {
        DNSServiceRefDeallocate(static_cast<DNSServiceRef>(browseHandle_));
        browseHandle_ = nullptr;
    }
    // Destroying the requests frees the operations still running. This happens even when no browse
    // is open.
    requests_.clear();
}

bool CBonjourScanner::ResolveService(const BrowseResult& browseResult)
{
    if (browseHandle_ == nullptr)
        return false;
    // Queued: the next PollReplies starts it when its turn has come.
    auto request = std::make_unique<ResolveRequest>();
    request->scanner = this;
    request->serviceName = browseResult.serviceName;
    request->serviceType = browseResult.serviceType;
    request->domain = browseResult.domain;
    // The resolve is asked on the interface the browse reply came from; EndResolve later needs the
    // same index to find the request.
    request->interfaceIndex = browseResult.interfaceIndex;
    requests_.push_back(std::move(request));
    return true;
}

// Counts neither waiting nor ended requests, so it can be smaller than ResolveRequestCount. An
// answered request still counts until the plan ends it.
std::size_t CBonjourScanner::RunningResolveCount() const
{
    return static_cast<std::size_t>(std::count_if(requests_.begin(), requests_.end(), [](const auto& request) {
        return request->slot.phase == ResolveSlot::Phase::Running;
    }));
}

void CBonjourScanner::StartResolve(ResolveRequest& request)
{
    // Phase and start time are set before the library call, so the plan sees the request as
    // running. If the call fails, End overrides the phase.
    request.slot.phase = ResolveSlot::Phase::Running;
    request.slot.startedAt = std::chrono::steady_clock::now();
    if (DNSServiceResolve(&request.handle, 0, request.interfaceIndex, request.serviceName.c_str(),
                          request.serviceType.c_str(), request.domain.c_str(), &ResolveReply, &request)
        != kDNSServiceErr_NoError)
        request.End();  // stays listed, takes no further part
}

void CBonjourScanner::RunResolvePlan()
{
    // The slots are copied in list order, so an index in the plan is also an index into requests_.
    // Ending and starting add or remove no entries, which keeps the indexes valid through both
    // loops.
    std::vector<ResolveSlot> resolveSlots;
    resolveSlots.reserve(requests_.size());
    for (const auto& request : requests_)
        resolveSlots.push_back(request->slot);
    const ResolveSteps steps = PlanResolves(resolveSlots, std::chrono::steady_clock::now());
    for (const std::size_t index : steps.toEnd)
        requests_[index]->End();
    for (const std::size_t index : steps.toStart)
        StartResolve(*requests_[index]);
}

// Removes every request with this interface and service name, whatever its phase; type and domain
// are not compared. It must not be called from a request's own resolve reply, as that would
// destroy the request in use.
void CBonjourScanner::EndResolve(const BrowseResult& browseResult)
{
    std::erase_if(requests_, [&browseResult](const std::unique_ptr<ResolveRequest>& request) {
        return request->interfaceIndex == browseResult.interfaceIndex
            && SameService(request->serviceName, browseResult.serviceName);
    });
}

void CBonjourScanner::PollReplies()
{
    // Run before the wait so that requests queued since the last pass already have a descriptor to
    // poll.
    RunResolvePlan();
    DispatchReplies();
    // Answers of this pass free places for waiting requests at once.
    RunResolvePlan();
}

void CBonjourScanner::DispatchReplies()
{
    // Every running operation's descriptor, the browse first (at most kMaxRunningResolves + 1).
    std::vector<pollfd> waits;
    std::vector<ResolveRequest*> waited;
    if (browseHandle_ != nullptr)
        waits.push_back({DNSServiceRefSockFD(static_cast<DNSServiceRef>(browseHandle_)), POLLIN, 0});
    for (const auto& request : requests_) {
        if (request->handle == nullptr)
            continue;
        waits.push_back({DNSServiceRefSockFD(request->handle), POLLIN, 0});
        waited.push_back(request.get());
    }
    // With no descriptors at all, poll still sleeps for the full second, which keeps a caller's
    // loop from spinning. A timeout and an interrupted wait both end the pass.
    const int ready = poll(waits.data(), waits.size(), static_cast<int>(kPollWait.count()));
    if (ready <= 0)
        return;
    // Counts through waits in the order it was filled: the browse if there is one, then the
    // requests in waited. It must advance for skipped requests too, or later ones would be judged
    // by another's events.
    std::size_t at = 0;
    if (browseHandle_ != nullptr) {
        // Hang-up and error count as readable, so the library is called and can report the broken
        // connection.
        const bool readable = (waits[at++].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        if (readable && DNSServiceProcessResult(static_cast<DNSServiceRef>(browseHandle_)) != kDNSServiceErr_NoError)
            return;
    }
    // A browse reply may have ended requests (a goodbye): only those still listed are processed.
    for (ResolveRequest* request : waited) {
        const bool readable = (waits[at++].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
        const bool stillListed = std::any_of(requests_.begin(), requests_.end(),
                                             [request](const auto& held) { return held.get() == request; });
        // The list test must come before the handle is read, since an unlisted pointer is
        // dangling. A new request that reuses a freed address has no handle yet and is passed over
        // by the last test.
        if (!readable || !stillListed || request->handle == nullptr)
            continue;
        if (DNSServiceProcessResult(request->handle) != kDNSServiceErr_NoError)
            return;
    }
}

void CBonjourScanner::OnBrowseReply(const BrowseResult& result)
{
    if (onBrowse_)
        onBrowse_(result);
}

ResolvedService CBonjourScanner::MakeResolvedService(const std::string& serviceName, const std::string& hostTarget,
                                                     const AddressLookup& lookup)
{
    ResolvedService resolved{serviceName, hostTarget, {}};
    const std::vector<std::string> addresses = lookup(hostTarget);
    if (!addresses.empty())
        resolved.address = addresses.back();
    return resolved;
}

void CBonjourScanner::OnResolveFailed(ResolveRequest& request)
{
    // Ignored, as a reply; its place may go to a waiting request.
    request.slot.answered = true;
}

void CBonjourScanner::OnResolveReply(ResolveRequest& request, const std::string& hostTarget)
{
    request.slot.answered = true;
    // The lookup runs here, inside the reply, and delays the replies that follow.
    request.resolved = std::make_unique<ResolvedService>(MakeResolvedService(request.serviceName, hostTarget, lookup_));
    if (onResolve_)
        onResolve_(*request.resolved);
}
