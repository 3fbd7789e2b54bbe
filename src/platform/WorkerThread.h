#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// A thread of the player's own, the one way its workers start and end. The body gets the
// thread's stop token, also installed as the thread's stop token (ThreadStopScope), so the
// socket waits and pauses deep below it give up once stop is asked for.
//
// Ending: Stop(bound) asks the body to stop and joins it when it returns within the bound; a
// body still running then is left to end on its own and Stop says so (false): such a body must
// own everything it uses (shared pointers), which every body given a bound does.
// StopAndWait() asks and joins however long the body takes, for bodies that use their owner
// and whose waits all watch the token. The destructor is StopAndWait().
//
// Threading: the owner's thread starts, stops and destroys; Finished() from any thread.
class WorkerThread {
public:
    using Body = std::function<void(std::stop_token)>;

    WorkerThread() = default;
    // Starts the thread at once; name (at most 15 characters shown) is the thread's name in
    // debuggers and `top -H`.
    WorkerThread(const std::string& name, Body body);
    ~WorkerThread();
    WorkerThread(WorkerThread&&) noexcept = default;
    WorkerThread& operator=(WorkerThread&& other) noexcept;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // True once started and until stopped, even after the body returned.
    bool Started() const { return thread_.joinable(); }
    // True once the body returned (and for a thread never started).
    bool Finished() const;
    void RequestStop() { thread_.request_stop(); }
    // See above. True when the thread was joined (or never ran).
    bool Stop(std::chrono::milliseconds bound);
    void StopAndWait();

private:
    struct Ending;
    std::shared_ptr<Ending> ending_;
    std::jthread thread_;
};

// Short-lived workers of one owner, several at once (one per event): each kept until it ends,
// and all asked to stop and joined within one bound when the owner goes (Stop, destruction).
// Their bodies own what they use, as a body left after the bound must.
//
// Threading: the owner's thread only.
class WorkerGroup {
public:
    explicit WorkerGroup(std::chrono::milliseconds stopBound) : stopBound_(stopBound) {}
    ~WorkerGroup() { Stop(); }
    WorkerGroup(const WorkerGroup&) = delete;
    WorkerGroup& operator=(const WorkerGroup&) = delete;

    // Starts a worker; those that ended meanwhile are joined and forgotten.
    void Start(const std::string& name, WorkerThread::Body body);
    // Workers started and not yet found ended.
    std::size_t Count() const { return workers_.size(); }
    // True when every worker was joined within the bound.
    bool Stop();

private:
    std::chrono::milliseconds stopBound_;
    std::vector<WorkerThread> workers_;
};

// Sleeps for pause unless stop is asked for first; false when it was.
bool SleepUnlessStopped(std::chrono::milliseconds pause, std::stop_token stop);
