#pragma once

#include "CameraAdapters.h"
#include "LinkMonitor.h"
#include "WorkerThread.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class DeviceRefresh;

// One short-lived thread per plug or unplug of a camera adapter.
//
//   arrival: waits for the adapter's address (up to 30 lookups, each followed by a 500 ms
//            pause; an address that is missing or begins with "0" does not count), then lists
//            the camera at that address plus one (AddPluggedCameraAdapter). Nothing is listed
//            or shown when no address came.
//   removal: RemoveUnpluggedCameraAdapter.
//
// Threading: each worker runs on a thread of its own in its owner's WorkerGroup: several may run
// at once; when the owner goes they are asked to stop (the pauses and socket waits end) and
// joined within the group's bound (kStopBound). A worker keeps the DeviceRefresh it works on
// alive through a shared pointer; what it does to the window goes through the menu and the
// list's hook, which post to the user-interface thread. The waits and product reads never hold
// deviceLock.
class AdapterChangeWorker {
public:
    static constexpr int kAddressAttempts = 30;
    static constexpr std::chrono::milliseconds kAddressPause{500};
    static constexpr std::chrono::milliseconds kStopBound{300};

    using Pause = std::function<void()>;

    // The arrival's address wait; the camera's address, or empty when the adapter got none.
    static std::string WaitForCameraAddress(INetworkAdapterTable& table, const std::string& interfaceName,
                                            const Pause& pause);

    // The whole work of one event, on the calling thread.
    static void Run(DeviceRefresh& refresh, AdapterChange change, const std::string& interfaceName,
                    const Pause& pause);

    // Starts the thread for one event in workers.
    static void Start(WorkerGroup& workers, std::shared_ptr<DeviceRefresh> refresh, AdapterChange change,
                      std::string interfaceName);
};

// The network-adapter part of the window's device-change handling: events of camera adapters
// (IsCameraAdapterInterface) start an AdapterChangeWorker; nothing else happens for others.
// User-interface thread. True when a worker was started.
bool OnNetworkAdapterChange(WorkerGroup& workers, const std::shared_ptr<DeviceRefresh>& refresh,
                            const AdapterChangeEvent& event);
