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
    discoveryWorker_ = std::thread([shared = shared_, refresh, browseLoop] {
        refresh->EnumerateDevices();
        browseLoop(shared->running);
        shared->browseEnded.Signal();
    });
    scanWorker_ = std::thread([refresh] { refresh->ScanNetworks(); });
}

bool DiscoveryWorkers::Stop()
{
    if (stopped_)
        return true;
    stopped_ = true;
    shared_->running = false;
    bool ended = true;
    if (discoveryWorker_.joinable()) {
        ended = shared_->browseEnded.WaitFor(kBrowseEndWait);
        // Once browseEnded is signalled the thread has nothing left to do but return.
        if (ended)
            discoveryWorker_.join();
        else
            discoveryWorker_.detach();
    }
    if (scanWorker_.joinable())
        scanWorker_.detach();
    return ended;
}

void DiscoveryWorkers::WaitUntilStopped(const std::atomic<bool>& running)
{
    while (running.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
}
