/*
 * Turns DNS-SD replies into changes of the list and menu, all on the thread running the loop,
 * since the callbacks fire inside PollReplies. A new service gets a record without a menu id and a
 * resolve request. The first resolve reply that matches its name fills in the address and creates
 * the entry; later ones refresh the record without adding another.
 */
#include "DnsSdDiscovery.h"

#include "DeviceKinds.h"
#include "DeviceList.h"
#include "DiscoveryLog.h"
#include "IDevicesMenu.h"

#include <strings.h>

namespace {

// Letter case does not count in DNS names, so "Cam-A" and "cam-a" are the same service.
bool SameName(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

}  // namespace

DnsSdDiscovery::DnsSdDiscovery(std::unique_ptr<IServiceBrowser> browser, DeviceList& devices, IDevicesMenu& menu)
    : browser_(std::move(browser)), devices_(devices), menu_(menu)
{
}

void DnsSdDiscovery::RunBrowseLoop(const std::atomic<bool>& running)
{
    // Callbacks are set before browsing starts, so the first reply already has a handler.
    browser_->SetCallbacks([this](const BrowseResult& result) { OnBrowseReply(result); },
                           [this](const ResolvedService& resolved) { OnResolveReply(resolved); });
    browser_->StartBrowsing(kServiceType, kServiceDomain);
    // The flag is read between passes, so the loop may end up to about a second after it is
    // cleared.
    while (running.load())
        browser_->PollReplies();
    browser_->StopBrowsing();
}

void DnsSdDiscovery::OnBrowseReply(const BrowseResult& result)
{
    if (result.added)
        AddAnnounced(result);
    else
        RemoveGone(result);
}

void DnsSdDiscovery::AddAnnounced(const BrowseResult& result)
{
    // Interface and name together form the key: a camera announced on interfaces 2 and 3 gets two
    // records.
    const auto sameService = [&result](const CDevice& device) {
        return device.interfaceIndex == result.interfaceIndex && SameName(device.name, result.serviceName);
    };
    if (devices_.Find(sameService) != nullptr)
        return;  // a repeat of an announcement already listed
    qCInfo(lcDiscovery, "DNS-SD: service \"%s\" added on interface %u, resolving", result.serviceName.c_str(),
           result.interfaceIndex);
    auto device = std::make_unique<CDevice>();
    device->interfaceIndex = result.interfaceIndex;
    device->name = result.serviceName;
    device->description = kNetworkCameraDescription;
    device->browseReply = result;
    device->useFrameHeader = 1;
    // Listed before the resolve request is made, so the reply finds a record to fill.
    devices_.Add(std::move(device));
    browser_->ResolveService(result);
}

void DnsSdDiscovery::RemoveGone(const BrowseResult& result)
{
    {
        // Search and removal share one hold, so no other thread can delete the record in between.
        std::lock_guard lock(devices_.deviceLock());
        CDevice* gone = devices_.Find([&result](const CDevice& device) {
            return device.interfaceIndex == result.interfaceIndex && SameName(device.name, result.serviceName);
        });
        if (gone == nullptr)
            return;
        devices_.Remove(gone, /*stopPlaybackIfCurrent=*/false);
    }
    qCInfo(lcDiscovery, "DNS-SD: service \"%s\" removed on interface %u", result.serviceName.c_str(),
           result.interfaceIndex);
    // Its resolve request goes with it, so a service that keeps coming and going does not pile
    // up open requests.
    browser_->EndResolve(result);
}

void DnsSdDiscovery::OnResolveReply(const ResolvedService& resolved)
{
    qCInfo(lcDiscovery, "DNS-SD: service \"%s\" resolved to %s (host %s)", resolved.serviceName.c_str(),
           resolved.address.c_str(), resolved.hostTarget.c_str());
    std::lock_guard lock(devices_.deviceLock());
    // A resolve reply carries no interface, so the match is by name alone and one reply fills the
    // records of that service on each interface. deviceLock is recursive, so the walk can take it
    // again.
    devices_.ForEach([&](CDevice& device) {
        if (!SameName(device.name, resolved.serviceName))
            return;
        device.description = WithParenthesis(device.name, resolved.address);
        device.address = resolved.address;
        device.hostName = resolved.hostTarget;
        // Menu id 0 marks a record that has no entry yet.
        if (device.menuId == 0) {
            device.menuId = devices_.AllocateMenuId();
            menu_.AppendEntry(device.menuId, device.description);
        }
    });
}
