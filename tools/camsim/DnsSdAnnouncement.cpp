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
    if (DNSServiceRegister(&ref, 0, 0, serviceName.c_str(), "_vexo-rovov._tcp", nullptr, nullptr, htons(port), 0,
                           nullptr, &Registered, this)
        != kDNSServiceErr_NoError) {
        return false;
    }
    handle = ref;
    thread = std::thread([this, ref] {
        while (!stopping) {
            pollfd entry{DNSServiceRefSockFD(ref), POLLIN, 0};
            if (poll(&entry, 1, 100) > 0 && DNSServiceProcessResult(ref) != kDNSServiceErr_NoError)
                break;
        }
    });
    return true;
}

void DnsSdAnnouncement::Stop()
{
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (handle != nullptr) {
        DNSServiceRefDeallocate(static_cast<DNSServiceRef>(handle));
        handle = nullptr;
        log.Write({{"kind", "dnssd-withdrawn"}});
    }
}

void DnsSdAnnouncement::OnRegistered(int errorCode, const char* name)
{
    if (errorCode == kDNSServiceErr_NoError)
        log.Write({{"kind", "dnssd-registered"}, {"name", QString::fromUtf8(name != nullptr ? name : "")}});
    else
        log.Write({{"kind", "dnssd-error"}, {"code", errorCode}});
}
