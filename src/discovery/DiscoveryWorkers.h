#pragma once

#include "AutoResetEvent.h"
#include "WorkerThread.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class DeviceRefresh;

// The two start-up worker threads of the main window.
//
//   DiscoveryWorker: EnumerateDevices, then the browse loop until running is cleared;
//                    signals browseEnded when the loop ends.
//   ScanWorker:      ScanNetworks once, then ends; again on request (ScanAgain).
//
// Both keep the DeviceRefresh they work on alive through a shared pointer. Stop clears running,
// gives the browse loop at most kBrowseEndWait to end, and meanwhile asks the scan pass to stop
// (its socket waits watch the thread's stop token) and gives it at most kScanEndWait more: both
// threads are joined within those bounds, so nothing they post reaches objects being destroyed.
// A thread still running after its bound (a host-name lookup does not watch the token) is left
// to end on its own, which the shared pointers keep safe.
class DiscoveryWorkers {
public:
    static constexpr std::chrono::milliseconds kBrowseEndWait{1000};
    static constexpr std::chrono::milliseconds kScanEndWait{300};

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
    // Clears running; the browse loop ends at its next look at the flag. A scan pass is asked to
    // stop as well, so that both end while the rest of the program quits.
    void ClearRunning()
    {
        shared_->running = false;
        scanWorker_.RequestStop();
    }
    // Clears running, waits at most kBrowseEndWait for browseEnded and joins the threads within
    // their bounds (above). Returns whether both ended in time. Safe to call more than once.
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
    WorkerThread discoveryWorker_;
    WorkerThread scanWorker_;
    bool stopped_ = false;
};
