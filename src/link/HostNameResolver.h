#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

// Looks up the IPv4 address of a camera's host name (getaddrinfo: IPv4, stream, TCP, canonical
// name) and returns it in dotted form, or none.
std::optional<std::string> ResolveHostName(const std::string& hostName);

// How long a host name that did not resolve is taken as unresolvable without asking the name
// service again. A local camera's generated name usually never resolves, and every read of such
// a camera would otherwise wait for the resolver; a name that starts to resolve is found at the
// first access after this.
inline constexpr std::chrono::seconds kFailedLookupMemory{30};

// The host names whose last lookup failed, each with when it failed. Pure: the caller gives the
// time. Entries older than the span are dropped as new failures come in.
//
// Threading: none of its own; the caller serialises access.
class FailedLookupMemory {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Duration = std::chrono::steady_clock::duration;

    explicit FailedLookupMemory(Duration span = kFailedLookupMemory) : span_(span) {}

    // True when the name failed less than the span before `now`.
    bool FailedRecently(const std::string& hostName, TimePoint now) const;
    void RememberFailure(const std::string& hostName, TimePoint now);
    void Forget(const std::string& hostName) { failedAt_.erase(hostName); }

private:
    Duration span_;
    std::unordered_map<std::string, TimePoint> failedAt_;
};

// The lookup device resource access uses: ResolveHostName, except that a name which failed within
// kFailedLookupMemory gives none at once. Any thread; lookups of different threads run side by
// side (the memory is locked only around its own reads and writes).
std::optional<std::string> LookUpHostName(const std::string& hostName);

// Replaces the name service (and the clock) behind LookUpHostName, so tests can count lookups,
// answer them and move time without touching any name service; the memory of failures starts
// empty. Empty functions restore the real ones.
using HostNameLookup = std::function<std::optional<std::string>(const std::string&)>;
using LookupClock = std::function<std::chrono::steady_clock::time_point()>;
void SetHostNameLookup(HostNameLookup lookup, LookupClock clock = {});
