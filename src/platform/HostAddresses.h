#pragma once

#include <optional>
#include <string>
#include <vector>

// The IPv4 addresses of a host name as the system's name service lists them (mDNS names such as
// camera.local included where the name service is configured for them), each as dotted text, in
// the order given. Empty when the name cannot be looked up.
std::vector<std::string> LookUpHostAddresses(const std::string& hostName);

// The host name of a dotted IPv4 address by reverse lookup through the system's name service;
// none when the address has no name (or is no address).
std::optional<std::string> ReverseLookUpAddress(const std::string& address);
