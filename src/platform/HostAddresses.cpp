#include "HostAddresses.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cstdio>

std::vector<std::string> LookUpHostAddresses(const std::string& hostName)
{
    std::vector<std::string> addresses;
    hostent entry{};
    hostent* result = nullptr;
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
