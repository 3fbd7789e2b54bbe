/*
 * Wires the concrete probe, adapter table, scanner and link monitor into a DeviceRefresh that the
 * caller supplies. The two Use functions only install services on it, whereas the browse loop and
 * the adapter watch capture a shared pointer, so the refresh outlives the callbacks that use it.
 */
#include "NetworkDiscovery.h"

#include "AdapterChangeWorker.h"
#include "AdapterNotifications.h"
#include "CBonjourScanner.h"
#include "DeviceRefresh.h"
#include "DnsSdDiscovery.h"
#include "NodeStatusProber.h"
#include "HostAddresses.h"
#include "ProcessRun.h"

void UseSubnetScan(DeviceRefresh& refresh, ProductTextReader readProduct)
{
    refresh.SetScanServices(std::make_shared<NodeStatusProber>(), std::move(readProduct));
}

DiscoveryWorkers::BrowseLoop DnsSdBrowseLoop(std::shared_ptr<DeviceRefresh> refresh)
{
    return [refresh = std::move(refresh)](const std::atomic<bool>& running) {
        // Scanner and discovery are locals of the call: each run of the loop starts with new ones,
        // and both are destroyed once RunBrowseLoop returns.
        DnsSdDiscovery discovery(std::make_unique<CBonjourScanner>(&FlushNeighbourCache), refresh->devices(),
                                 refresh->menu());
        discovery.RunBrowseLoop(running);
    };
}

void UseCameraAdapters(DeviceRefresh& refresh, ProductTextReader readProduct)
{
    refresh.SetAdapterServices({std::make_shared<SystemAdapterTable>(), std::move(readProduct), &ReverseLookUpAddress});
}

std::unique_ptr<AdapterNotifications> WatchCameraAdapters(std::shared_ptr<DeviceRefresh> refresh)
{
    std::unique_ptr<LinkMonitor> monitor = LinkMonitor::Open();
    if (!monitor)
        return nullptr;
    // The workers go with the notifications: asked to stop and joined within their bound.
    auto workers = std::make_shared<WorkerGroup>(AdapterChangeWorker::kStopBound);
    return std::make_unique<AdapterNotifications>(
        std::move(monitor), [refresh = std::move(refresh), workers](const AdapterChangeEvent& event) {
            OnNetworkAdapterChange(*workers, refresh, event);
        });
}
