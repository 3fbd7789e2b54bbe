#pragma once

#include "AutoResetEvent.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

class DeviceRefresh;

// The two start-up worker threads of the main window.
//
//   DiscoveryWorker: EnumerateDevices, then the browse loop until running is cleared;
//                    signals browseEnded when the loop ends.
//   ScanWorker:      ScanNetworks once, then ends; again on request (ScanAgain). It has no stop
//                    request and is not waited for.
//
// Both keep the DeviceRefresh they work on alive through a shared pointer, so a worker that
// outlives the window never touches freed memory; at destruction the browse loop is given at
// most kBrowseEndWait to end and both threads are then left to finish on their own.
class DiscoveryWorkers {
public:
    static constexpr std::chrono::milliseconds kBrowseEndWait{1000};

    // The browse loop body, run on DiscoveryWorker until running is cleared. The default only
    // waits for the stop request in short slices (no DNS-SD browsing).
    using BrowseLoop = std::function<void(const std::atomic<bool>& running)>;

    DiscoveryWorkers() = default;
    ~DiscoveryWorkers();
    DiscoveryWorkers(const DiscoveryWorkers&) = delete;
    DiscoveryWorkers& operator=(const DiscoveryWorkers&) = delete;

    // Sets running and starts DiscoveryWorker, then ScanWorker.
    void Start(std::shared_ptr<DeviceRefresh> refresh, BrowseLoop browseLoop = &WaitUntilStopped);
    // Runs the scan pass again on a new ScanWorker, unless a pass is under way or the workers
    // were stopped. True when a pass was started.
    bool ScanAgain(std::shared_ptr<DeviceRefresh> refresh);
    // Clears running; the browse loop ends at its next look at the flag.
    void ClearRunning() { shared_->running = false; }
    // Clears running and waits at most kBrowseEndWait for browseEnded. Returns whether the
    // browse loop ended in time. Safe to call more than once.
    bool Stop();

    bool running() const { return running_->load(); }

    static void WaitUntilStopped(const std::atomic<bool>& running);

private:
    void StartScan(std::shared_ptr<DeviceRefresh> refresh);

    // Shared with the threads so that neither outlives what it uses.
    struct Shared {
        std::atomic<bool> running{false};
        std::atomic<bool> scanning{false};  // a scan pass is under way
        AutoResetEvent browseEnded;
    };
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    std::atomic<bool>* running_ = &shared_->running;
    std::thread discoveryWorker_;
    std::thread scanWorker_;
    bool stopped_ = false;
};
