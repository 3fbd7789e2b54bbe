#pragma once

#include "DeviceKinds.h"
#include "DiscoveryWorkers.h"

#include <memory>

class DeviceRefresh;

// The program's discovery of network cameras, put together from the real parts: the subnet scan
// with the NetBIOS prober, and the DNS-SD browse loop over avahi that flushes the neighbour cache
// before it browses.

// Gives the refresh the real subnet probe and the product reads of new scan hits.
void UseSubnetScan(DeviceRefresh& refresh, ProductTextReader readProduct);

// The browse loop body for DiscoveryWorker: DNS-SD browsing on the refresh's list and menu.
// The loop keeps the refresh alive while it runs.
DiscoveryWorkers::BrowseLoop DnsSdBrowseLoop(std::shared_ptr<DeviceRefresh> refresh);
