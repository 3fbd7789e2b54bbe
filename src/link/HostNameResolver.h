#pragma once

#include <functional>
#include <optional>
#include <string>

// Looks up the IPv4 address of a camera's host name (getaddrinfo: IPv4, stream, TCP, canonical
// name) and returns it in dotted form, or none.
std::optional<std::string> ResolveHostName(const std::string& hostName);

// Replaces the lookup used by device resource access, so tests can count lookups and answer them
// without touching any name service. An empty function restores the real lookup.
using HostNameLookup = std::function<std::optional<std::string>(const std::string&)>;
void SetHostNameLookup(HostNameLookup lookup);
std::optional<std::string> LookUpHostName(const std::string& hostName);
