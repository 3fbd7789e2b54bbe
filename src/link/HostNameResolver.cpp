/*
 * Turns host names into dotted IPv4 addresses and remembers failures, so that a name which just
 * failed is answered at once. LookUpHostName asks the memory, then the name service, then records
 * the result. One mutex guards the memory and both replaceable functions, which are copied out
 * under it, so a replacement does not change what a running lookup calls.
 */
#include "HostNameResolver.h"

#include <arpa/inet.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

std::mutex lookupMutex;
HostNameLookup lookupOverride;
LookupClock clockOverride;
FailedLookupMemory failures;

std::chrono::steady_clock::time_point Now(const LookupClock& clock)
{
    return clock ? clock() : std::chrono::steady_clock::now();
}

}  // namespace

std::optional<std::string> ResolveHostName(const std::string& hostName)
{
    if (hostName.empty())
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (::getaddrinfo(hostName.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    const bool converted = ::inet_ntop(AF_INET, &address->sin_addr, dotted, sizeof dotted) != nullptr;
    ::freeaddrinfo(found);
    if (!converted)
        return std::nullopt;
    return std::string(dotted);
}

bool FailedLookupMemory::FailedRecently(const std::string& hostName, TimePoint now) const
{
    const auto failed = failedAt_.find(hostName);
    // With a span of 30 s, a failure at 100 s still counts at 129 s and no longer at 130 s.
    return failed != failedAt_.end() && now - failed->second < span_;
}

void FailedLookupMemory::RememberFailure(const std::string& hostName, TimePoint now)
{
    // The exact complement of the test in FailedRecently: only entries that no longer count are
    // dropped, which keeps the map from growing with old names.
    std::erase_if(failedAt_, [&](const auto& entry) { return now - entry.second >= span_; });
    failedAt_[hostName] = now;
}

void SetHostNameLookup(HostNameLookup lookup, LookupClock clock)
{
    std::lock_guard lock(lookupMutex);
    lookupOverride = std::move(lookup);
    clockOverride = std::move(clock);
    failures = FailedLookupMemory();
}

std::optional<std::string> LookUpHostName(const std::string& hostName)
{
    HostNameLookup lookup;
    LookupClock clock;
    {
        std::lock_guard lock(lookupMutex);
        lookup = lookupOverride;
        clock = clockOverride;
        if (failures.FailedRecently(hostName, Now(clock)))
            return std::nullopt;
    }
    // The name service may take seconds: nothing is locked while it answers.
    auto address = lookup ? lookup(hostName) : ResolveHostName(hostName);
    std::lock_guard lock(lookupMutex);
    if (address)
        failures.Forget(hostName);
    else
        failures.RememberFailure(hostName, Now(clock));
    return address;
}
