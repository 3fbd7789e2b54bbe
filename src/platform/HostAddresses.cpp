/*
 * Asks the system's name service in both directions, IPv4 only. Either lookup can block while the
 * service answers, and each reports failure as an empty result without a reason.
 */
#include "HostAddresses.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>

std::vector<std::string> LookUpHostAddresses(const std::string& hostName)
{
    std::vector<std::string> addresses;
    hostent entry{};
    hostent* result = nullptr;
    // The entry's pointers lead into this buffer, so it must outlive the loop over the addresses.
    // It doubles from 4096 up to 65536 bytes while the call reports ERANGE.
    std::vector<char> buffer(4096);
    int error = 0;
    // The reentrant form: the name-service buffer is this call's own.
    while (gethostbyname2_r(hostName.c_str(), AF_INET, &entry, buffer.data(), buffer.size(), &result, &error) == ERANGE
           && buffer.size() < 65536)
        buffer.resize(buffer.size() * 2);
    if (result == nullptr || result->h_length != 4)
        return addresses;
    for (char** address = result->h_addr_list; *address != nullptr; ++address) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(*address);
        char text[16];
        std::snprintf(text, sizeof text, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
        addresses.emplace_back(text);
    }
    return addresses;
}

std::optional<std::string> ReverseLookUpAddress(const std::string& address)
{
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    // Text that is not a dotted address, such as "camera.local", ends here without a lookup.
    if (inet_pton(AF_INET, address.c_str(), &peer.sin_addr) != 1)
        return std::nullopt;
    char name[NI_MAXHOST] = {};
    // NI_NAMEREQD: an address without a name is no answer (not its own dotted text).
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&peer), sizeof peer, name, sizeof name, nullptr, 0,
                    NI_NAMEREQD) != 0 || name[0] == '\0')
        return std::nullopt;
    return std::string(name);
}
