/*
 * Runs a body on a named thread and ends it either within a time bound or by waiting for as long
 * as it takes. The thread and its owner share an Ending object: the thread sets finished there
 * after the body returns, and Stop waits on it, since a join cannot time out. WorkerGroup applies
 * the same stop to several workers under one deadline.
 */
#include "WorkerThread.h"

#include "ThreadStop.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <pthread.h>

// What the thread tells its owner when the body returned; shared, as a thread left to end on
// its own outlives its owner.
struct WorkerThread::Ending {
    std::mutex mutex;
    std::condition_variable returned;
    bool finished = false;
};

WorkerThread::WorkerThread(const std::string& name, Body body) : ending_(std::make_shared<Ending>())
{
    thread_ = std::jthread([ending = ending_, name, body = std::move(body)](std::stop_token stop) {
        // Linux refuses thread names longer than 15 characters plus the terminator, so a longer
        // one is cut rather than lost.
        pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
        {
            const ThreadStopScope scope(stop);
            body(stop);
        }
        // Set under the lock, so that Stop cannot check the flag and then miss the notification.
        const std::lock_guard lock(ending->mutex);
        ending->finished = true;
        ending->returned.notify_all();
    });
}

WorkerThread::~WorkerThread()
{
    StopAndWait();
}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept
{
    if (this != &other) {
        // The old body must end before its thread and Ending are replaced.
        StopAndWait();
        ending_ = std::move(other.ending_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

bool WorkerThread::Finished() const
{
    if (!ending_)
        return true;
    const std::lock_guard lock(ending_->mutex);
    return ending_->finished;
}

bool WorkerThread::Stop(std::chrono::milliseconds bound)
{
    if (!thread_.joinable())
        return true;
    thread_.request_stop();
    std::unique_lock lock(ending_->mutex);
    if (!ending_->returned.wait_for(lock, bound, [this] { return ending_->finished; })) {
        lock.unlock();
        // After this the thread is no longer joinable, so the destructor does not wait for it.
        thread_.detach();
        return false;
    }
    lock.unlock();
    // The body has returned: the join only waits for the thread's last instructions.
    thread_.join();
    return true;
}

void WorkerThread::StopAndWait()
{
    if (!thread_.joinable())
        return;
    thread_.request_stop();
    thread_.join();
}

bool SleepUnlessStopped(std::chrono::milliseconds pause, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // The predicate is never true, so spurious wake-ups do not shorten the pause.
    wake.wait_for(lock, stop, pause, [] { return false; });
    return !stop.stop_requested();
}

void WorkerGroup::Start(const std::string& name, WorkerThread::Body body)
{
    // Stop is called only on finished workers, so the zero bound suffices and running ones are not
    // disturbed.
    std::erase_if(workers_, [](WorkerThread& worker) { return worker.Finished() && worker.Stop({}); });
    workers_.emplace_back(name, std::move(body));
}

bool WorkerGroup::Stop()
{
    // All are asked first, so they wind down side by side.
    for (WorkerThread& worker : workers_)
        worker.RequestStop();
    const auto deadline = std::chrono::steady_clock::now() + stopBound_;
    bool joined = true;
    for (WorkerThread& worker : workers_) {
        // With a 500 ms bound, if the first worker takes 300 ms, about 200 ms remain for the
        // others.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Stop stands before the &&, so it still runs after an earlier worker has failed to end.
        joined = worker.Stop(std::max(left, std::chrono::milliseconds(0))) && joined;
    }
    workers_.clear();
    return joined;
}
