#pragma once

#include "DeviceKinds.h"
#include "DiscoveryWorkers.h"

#include <memory>

class AdapterNotifications;
class DeviceRefresh;

// The program's discovery of network cameras, put together from the real parts: the subnet scan
// with the NetBIOS prober, and the DNS-SD browse loop over avahi that flushes the neighbour cache
// before it browses.

// Gives the refresh the real subnet probe and the product reads of new scan hits.
void UseSubnetScan(DeviceRefresh& refresh, ProductTextReader readProduct);

// The browse loop body for DiscoveryWorker: DNS-SD browsing on the refresh's list and menu.
// The loop keeps the refresh alive while it runs.
DiscoveryWorkers::BrowseLoop DnsSdBrowseLoop(std::shared_ptr<DeviceRefresh> refresh);

// Gives the refresh the real adapter table, the product reads and the reverse lookup that camera
// adapters need (at start and when plugged in).
void UseCameraAdapters(DeviceRefresh& refresh, ProductTextReader readProduct);

// Follows camera adapters plugged in and out of the program's network namespace (rtnetlink),
// each event handed to an AdapterChangeWorker. Null when the kernel's events cannot be read.
// User-interface thread.
std::unique_ptr<AdapterNotifications> WatchCameraAdapters(std::shared_ptr<DeviceRefresh> refresh);
