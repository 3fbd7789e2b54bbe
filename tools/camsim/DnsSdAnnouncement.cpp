/*
 * Registers a service with the local DNS-SD daemon and keeps the registration alive until Stop.
 * Start launches a thread that feeds the daemon's replies to Registered, which passes them to
 * OnRegistered for logging.
 */
#include "DnsSdAnnouncement.h"

#include <arpa/inet.h>
#include <dns_sd.h>
#include <poll.h>

namespace {

void DNSSD_API Registered(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode, const char* name, const char*,
                          const char*, void* context)
{
    static_cast<DnsSdAnnouncement*>(context)->OnRegistered(errorCode, name);
}

}  // namespace

bool DnsSdAnnouncement::Start(const std::string& serviceName, std::uint16_t port)
{
    DNSServiceRef ref = nullptr;
    // The API wants the port in network byte order; `this` comes back as the callback's context,
    // so the object must stay in place until Stop.
    if (DNSServiceRegister(&ref, 0, 0, serviceName.c_str(), "_vexo-rovov._tcp", nullptr, nullptr, htons(port), 0,
                           nullptr, &Registered, this)
        != kDNSServiceErr_NoError) {
        return false;
    }
    handle_ = ref;
    thread_ = std::thread([this, ref] {
        while (!stopping_) {
            pollfd entry{DNSServiceRefSockFD(ref), POLLIN, 0};
            // Waits at most 100 ms, so stopping_ is noticed soon; an error ends the thread but
            // leaves the handle to Stop.
            if (poll(&entry, 1, 100) > 0 && DNSServiceProcessResult(ref) != kDNSServiceErr_NoError)
                break;
        }
    });
    return true;
}

void DnsSdAnnouncement::Stop()
{
    stopping_ = true;
    // The thread uses the handle, so it must end before the handle is freed.
    if (thread_.joinable())
        thread_.join();
    if (handle_ != nullptr) {
        DNSServiceRefDeallocate(static_cast<DNSServiceRef>(handle_));
        // Makes a second Stop log nothing.
        handle_ = nullptr;
        log_.Write({{"kind", "dnssd-withdrawn"}});
    }
}

void DnsSdAnnouncement::OnRegistered(int errorCode, const char* name)
{
    if (errorCode == kDNSServiceErr_NoError)
        log_.Write({{"kind", "dnssd-registered"}, {"name", QString::fromUtf8(name != nullptr ? name : "")}});
    else
        log_.Write({{"kind", "dnssd-error"}, {"code", errorCode}});
}
