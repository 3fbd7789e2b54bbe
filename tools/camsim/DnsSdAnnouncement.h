#pragma once

#include "CamsimLog.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

// Announces the simulated camera as "_vexo-rovov._tcp" under a service name through the local
// avahi-daemon (avahi's dns_sd compatibility library) for as long as it runs; Stop withdraws
// the announcement. Logs "dnssd-registered" (with the name avahi settled on) once the daemon
// has taken it, "dnssd-error" when it refuses.
//
// Threading: one thread of its own that processes the daemon's replies; Stop joins it.
class DnsSdAnnouncement {
public:
    explicit DnsSdAnnouncement(CamsimLog& log) : log_(log) {}
    ~DnsSdAnnouncement() { Stop(); }

    // False when the daemon cannot be reached.
    bool Start(const std::string& serviceName, std::uint16_t port);
    void Stop();

    void OnRegistered(int errorCode, const char* name);

private:
    CamsimLog& log_;
    void* handle_ = nullptr;  // DNSServiceRef
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
