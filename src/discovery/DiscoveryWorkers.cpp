#include "DiscoveryWorkers.h"

#include "DeviceRefresh.h"

DiscoveryWorkers::~DiscoveryWorkers()
{
    Stop();
}

void DiscoveryWorkers::Start(std::shared_ptr<DeviceRefresh> refresh, BrowseLoop browseLoop)
{
    shared_->running = true;
    // The platform's per-thread socket start-up has no counterpart here: sockets need no
    // initialisation on Linux, so the discovery worker cannot end early for that reason.
    discoveryWorker_ = WorkerThread("vexo-discovery", [shared = shared_, refresh, browseLoop](std::stop_token) {
        refresh->EnumerateDevices();
        browseLoop(shared->running);
        shared->browseEnded.Signal();
    });
    shared_->scanning = true;
    StartScan(std::move(refresh));
}

void DiscoveryWorkers::StartScan(std::shared_ptr<DeviceRefresh> refresh)
{
    scanWorker_ = WorkerThread("vexo-scan", [shared = shared_, refresh = std::move(refresh)](std::stop_token) {
        refresh->ScanNetworks();
        shared->scanning = false;
    });
}

bool DiscoveryWorkers::ScanAgain(std::shared_ptr<DeviceRefresh> refresh)
{
    if (stopped_ || !shared_->running)
        return false;
    if (shared_->scanning.exchange(true))
        return false;
    // The previous pass has ended its work; its thread only has to return (the assignment joins).
    StartScan(std::move(refresh));
    return true;
}

bool DiscoveryWorkers::Stop()
{
    if (stopped_)
        return true;
    stopped_ = true;
    shared_->running = false;
    scanWorker_.RequestStop();
    bool ended = true;
    if (discoveryWorker_.Started()) {
        ended = shared_->browseEnded.WaitFor(kBrowseEndWait);
        // Once browseEnded is signalled the thread has nothing left to do but return.
        ended = discoveryWorker_.Stop(ended ? kBrowseEndWait : std::chrono::milliseconds(0)) && ended;
    }
    return scanWorker_.Stop(kScanEndWait) && ended;
}

void DiscoveryWorkers::WaitUntilStopped(const std::atomic<bool>& running)
{
    while (running.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
