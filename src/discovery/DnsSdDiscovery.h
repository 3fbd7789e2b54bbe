#pragma once

#include "IServiceBrowser.h"

#include <atomic>
#include <memory>

class DeviceList;
class IDevicesMenu;

// Keeps the device list and the Devices menu in step with DNS-SD announcements of
// "_vexo-rovov._tcp" in "local.": a new service becomes a record (no menu entry yet), its first
// resolve reply gives it an address, a host name and its entry, and a service that goes away
// takes its record and entry with it (the current device is cleared; playback goes on).
//
// Threading: RunBrowseLoop, and with it both handlers, run on the discovery worker. They hold
// deviceLock while they search or change the list and never wait for the user-interface thread
// under it (menu changes and the current-device hook only post). The browser is used by this
// thread only.
class DnsSdDiscovery {
public:
    static constexpr const char* kServiceType = "_vexo-rovov._tcp";
    static constexpr const char* kServiceDomain = "local.";

    DnsSdDiscovery(std::unique_ptr<IServiceBrowser> browser, DeviceList& devices, IDevicesMenu& menu);
    DnsSdDiscovery(const DnsSdDiscovery&) = delete;
    DnsSdDiscovery& operator=(const DnsSdDiscovery&) = delete;

    // Sets the callbacks, starts browsing (its result does not matter) and polls while running
    // is set. The caller signals browseEnded afterwards.
    void RunBrowseLoop(const std::atomic<bool>& running);

    void OnBrowseReply(const BrowseResult& result);
    void OnResolveReply(const ResolvedService& resolved);

    IServiceBrowser& browser() { return *browser_; }

private:
    void AddAnnounced(const BrowseResult& result);
    void RemoveGone(const BrowseResult& result);

    std::unique_ptr<IServiceBrowser> browser_;
    DeviceList& devices_;
    IDevicesMenu& menu_;
};
