/*
 * Does the work of one plug or unplug event on a worker thread. OnNetworkAdapterChange filters the
 * events and calls Start, whose thread calls Run. Run either removes the listed camera or waits
 * for the adapter's address and lists the camera derived from it.
 */
#include "AdapterChangeWorker.h"

#include "DeviceRefresh.h"
#include "DiscoveryLog.h"

#include <thread>

std::string AdapterChangeWorker::WaitForCameraAddress(INetworkAdapterTable& table, const std::string& interfaceName,
                                                      const Pause& pause)
{
    for (int attempt = 0; attempt < kAddressAttempts; ++attempt) {
        const std::string address = FindAdapterAddress(table.Read(), interfaceName);
        // The pause comes before the test, so even an address found by the first lookup is
        // returned only after it. Thirty failed attempts take about 15 seconds.
        pause();
        if (!address.empty() && address.front() != '0')
            return CameraAddressFor(address);
    }
    return {};
}

void AdapterChangeWorker::Run(DeviceRefresh& refresh, AdapterChange change, const std::string& interfaceName,
                              const Pause& pause)
{
    if (change == AdapterChange::Removal) {
        const bool removed = RemoveUnpluggedCameraAdapter(refresh.devices(), interfaceName);
        qCInfo(lcDiscovery) << "camera adapter unplugged:" << interfaceName.c_str() << (removed ? "removed" : "not listed");
        return;
    }
    const CameraAdapterServices& services = refresh.adapterServices();
    // Without an adapter table no address can be looked up, so the arrival ends with nothing
    // listed.
    if (!services.table)
        return;
    const std::string address = WaitForCameraAddress(*services.table, interfaceName, pause);
    if (address.empty()) {
        qCInfo(lcDiscovery) << "camera adapter" << interfaceName.c_str() << "got no address";
        return;
    }
    const std::uint32_t id = AddPluggedCameraAdapter(refresh.devices(), refresh.menu(), interfaceName, address,
                                                     services.readProduct, services.lookUpHostName);
    qCInfo(lcDiscovery) << "camera adapter plugged in:" << interfaceName.c_str() << "camera at" << address.c_str()
                         << "id" << id;
}

void AdapterChangeWorker::Start(WorkerGroup& workers, std::shared_ptr<DeviceRefresh> refresh, AdapterChange change,
                                std::string interfaceName)
{
    // The thread owns its own copies of the pointer and the name, so nothing it uses depends on
    // the caller's arguments after Start returns.
    workers.Start("vexo-adapter", [refresh = std::move(refresh), change, name = std::move(interfaceName)](
                                      std::stop_token stop) {
        // Once stop is asked for, the remaining lookups run without their pauses.
        Run(*refresh, change, name, [stop] { SleepUnlessStopped(kAddressPause, stop); });
    });
}

bool OnNetworkAdapterChange(WorkerGroup& workers, const std::shared_ptr<DeviceRefresh>& refresh,
                            const AdapterChangeEvent& event)
{
    if (!IsCameraAdapterInterface(event.interfaceName))
        return false;
    AdapterChangeWorker::Start(workers, refresh, event.change, event.interfaceName);
    return true;
}
