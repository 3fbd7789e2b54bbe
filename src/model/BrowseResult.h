#pragma once

#include <cstdint>
#include <string>

// One DNS-SD browse reply. Each device record announced by DNS-SD keeps a copy so the resolver
// can be started from it later.
struct BrowseResult {
    std::uint32_t interfaceIndex = 0;
    std::string serviceName;
    std::string serviceType;
    std::string domain;
    bool added = false;  // the reply carried the "add" flag: the service appeared
};
