#pragma once

#include "WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>

// The thread of one camera session: everything that can wait on a camera or on GStreamer (reads
// and writes of the camera's resources, the stream description, graph builds and state changes,
// draining a recording) runs here, one task after another in the order it was posted, so that
// the user-interface thread never waits and one camera's writes keep their order.
//
// A task may carry a kind: a newer task of the same kind replaces one that has not started yet
// (a newer selection or format replaces a pending one). Tasks that block for long watch the
// worker's stop token, which Stop and CancelRunning raise; results go back through whatever the
// task was given to post them to the user-interface thread.
//
// Threading: Post, DropPending and CancelRunning from any thread; Stop from the owner's thread.
// The destructor stops and joins.
class SessionWorker {
public:
    using Task = std::function<void(std::stop_token)>;

    explicit SessionWorker(std::string name);
    ~SessionWorker();
    SessionWorker(const SessionWorker&) = delete;
    SessionWorker& operator=(const SessionWorker&) = delete;

    // False once the worker is stopping: the task is dropped.
    bool Post(Task task);
    // As Post, but first drops a pending task of the same kind (kind: non-empty).
    bool PostReplacing(const std::string& kind, Task task);
    // Drops every task that has not started; returns how many.
    int DropPending();
    // Raises the stop token of the task running now (the next task gets a fresh token).
    void CancelRunning();
    // True while a task runs or waits.
    bool Busy() const;

    // Drops what waits, cancels what runs and joins the thread. Every task must give up within
    // the bound its blocking calls keep (see kStopBoundMs); the join waits for it.
    void Stop();

    static constexpr int kStopBoundMs = 1500;
    const std::string& Name() const { return name_; }

private:
    struct Entry {
        std::string kind;
        Task task;
    };
    void Run(std::stop_token workerStop);

    std::string name_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<Entry> pending_;
    std::stop_source runningStop_;
    bool running_ = false;
    bool stopping_ = false;
    WorkerThread thread_;  // last: it starts once everything it uses is made
};
