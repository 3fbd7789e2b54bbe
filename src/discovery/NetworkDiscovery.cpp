#include "NetworkDiscovery.h"

#include "CBonjourScanner.h"
#include "DeviceRefresh.h"
#include "DnsSdDiscovery.h"
#include "NodeStatusProber.h"
#include "ProcessRun.h"

void UseSubnetScan(DeviceRefresh& refresh, ProductTextReader readProduct)
{
    refresh.SetScanServices(std::make_shared<NodeStatusProber>(), std::move(readProduct));
}

DiscoveryWorkers::BrowseLoop DnsSdBrowseLoop(std::shared_ptr<DeviceRefresh> refresh)
{
    return [refresh = std::move(refresh)](const std::atomic<bool>& running) {
        DnsSdDiscovery discovery(std::make_unique<CBonjourScanner>(&FlushNeighbourCache), refresh->devices(),
                                 refresh->menu());
        discovery.RunBrowseLoop(running);
    };
}
