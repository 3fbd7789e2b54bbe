/*
 * Runs queued tasks one at a time on a single thread. PostReplacing appends under mutex_, and Run
 * takes the front entry and calls it with the lock released, so other threads can post or cancel
 * meanwhile. Stop refuses new tasks, empties the queue, signals the running task and joins.
 */
#include "SessionWorker.h"

#include <algorithm>

// Named so that a stack dump or top tells the sessions apart.
SessionWorker::SessionWorker(std::string name)
    : name_(std::move(name)), thread_(name_, [this](std::stop_token stop) { Run(stop); })
{
}

SessionWorker::~SessionWorker()
{
    Stop();
}

bool SessionWorker::Post(Task task)
{
    return PostReplacing({}, std::move(task));
}

bool SessionWorker::PostReplacing(const std::string& kind, Task task)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
        // Erasing and appending share one lock, so two tasks of a kind never wait together. A
        // running task has already left the queue and is not touched.
        if (!kind.empty())
            std::erase_if(pending_, [&](const Entry& entry) { return entry.kind == kind; });
        pending_.push_back({kind, std::move(task)});
    }
    wake_.notify_one();
    return true;
}

int SessionWorker::DropPending()
{
    std::lock_guard lock(mutex_);
    const int dropped = static_cast<int>(pending_.size());
    pending_.clear();
    return dropped;
}

void SessionWorker::CancelRunning()
{
    std::lock_guard lock(mutex_);
    runningStop_.request_stop();
}

bool SessionWorker::Busy() const
{
    std::lock_guard lock(mutex_);
    return running_ || !pending_.empty();
}

void SessionWorker::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        pending_.clear();
        runningStop_.request_stop();
    }
    // The tasks use the session that owns this worker: it is joined however long the running
    // one takes, which its blocking calls bound (kStopBoundMs).
    thread_.StopAndWait();
}

void SessionWorker::Run(std::stop_token workerStop)
{
    for (;;) {
        Entry entry;
        std::stop_token taskStop;
        {
            std::unique_lock lock(mutex_);
            // On a stop request this wait returns the predicate, so entries still queued would run
            // first; Stop therefore clears the queue before it joins.
            if (!wake_.wait(lock, workerStop, [this] { return !pending_.empty(); }))
                return;
            entry = std::move(pending_.front());
            pending_.pop_front();
            // A stop source cannot be reset once raised, so without a new one a cancelled task
            // would cancel its successors too.
            runningStop_ = std::stop_source();
            taskStop = runningStop_.get_token();
            running_ = true;
        }
        entry.task(taskStop);
        std::lock_guard lock(mutex_);
        running_ = false;
    }
}
