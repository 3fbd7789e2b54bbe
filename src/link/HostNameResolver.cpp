#include "HostNameResolver.h"

#include <arpa/inet.h>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

std::mutex lookupMutex;
HostNameLookup lookupOverride;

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

void SetHostNameLookup(HostNameLookup lookup)
{
    std::lock_guard lock(lookupMutex);
    lookupOverride = std::move(lookup);
}

std::optional<std::string> LookUpHostName(const std::string& hostName)
{
    HostNameLookup lookup;
    {
        std::lock_guard lock(lookupMutex);
        lookup = lookupOverride;
    }
    return lookup ? lookup(hostName) : ResolveHostName(hostName);
}
