// The session worker: tasks in the order posted, a newer task of a kind replacing a pending
// one, cancelling the running task through its stop token, and a stop that joins.

#include "SessionWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Holds the worker in its first task until released, so that later posts stay pending.
struct Gate {
    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released{release.get_future().share()};
    SessionWorker::Task Task()
    {
        return [this](std::stop_token) {
            entered.set_value();
            released.wait();
        };
    }
};

class Recorder {
public:
    SessionWorker::Task Note(std::string what)
    {
        return [this, what = std::move(what)](std::stop_token) {
            std::lock_guard lock(mutex_);
            seen_.push_back(what);
        };
    }
    std::vector<std::string> Seen()
    {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> seen_;
};

void WaitIdle(const SessionWorker& worker)
{
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (worker.Busy() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
}

TEST(SessionWorker, RunsInPostedOrderAndANewerTaskOfAKindReplacesAPendingOne)
{
    SessionWorker worker("test");
    Recorder recorder;
    Gate gate;
    ASSERT_TRUE(worker.Post(gate.Task()));
    gate.entered.get_future().wait();
    worker.Post(recorder.Note("key 1"));
    worker.PostReplacing("format", recorder.Note("format H.264"));
    worker.Post(recorder.Note("key 2"));
    worker.PostReplacing("format", recorder.Note("format IR raw"));
    gate.release.set_value();
    WaitIdle(worker);
    EXPECT_EQ(recorder.Seen(), (std::vector<std::string>{"key 1", "key 2", "format IR raw"}));
}

TEST(SessionWorker, DropPendingLeavesTheRunningTaskAlone)
{
    SessionWorker worker("test");
    Recorder recorder;
    Gate gate;
    worker.Post(gate.Task());
    gate.entered.get_future().wait();
    worker.Post(recorder.Note("later"));
    worker.Post(recorder.Note("later still"));
    EXPECT_EQ(worker.DropPending(), 2);
    EXPECT_TRUE(worker.Busy());
    gate.release.set_value();
    WaitIdle(worker);
    EXPECT_TRUE(recorder.Seen().empty());
    worker.Post(recorder.Note("after"));
    WaitIdle(worker);
    EXPECT_EQ(recorder.Seen(), std::vector<std::string>{"after"});
}

// A task that waits on a camera watches its token: cancelling it, or stopping the worker,
// ends the wait at once, and the next task gets a token of its own.
TEST(SessionWorker, CancelAndStopReachTheRunningTaskThroughItsToken)
{
    auto waitsUntilCancelled = [](std::promise<bool>* ended) {
        return [ended](std::stop_token stop) {
            const auto until = std::chrono::steady_clock::now() + 10s;
            while (!stop.stop_requested() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
            ended->set_value(stop.stop_requested());
        };
    };
    std::promise<bool> cancelled;
    std::promise<bool> nextSawStop;
    std::promise<bool> stopped;
    auto worker = std::make_unique<SessionWorker>("test");
    worker->Post(waitsUntilCancelled(&cancelled));
    worker->Post([&](std::stop_token stop) { nextSawStop.set_value(stop.stop_requested()); });
    std::this_thread::sleep_for(20ms);
    worker->CancelRunning();
    EXPECT_TRUE(cancelled.get_future().get());
    EXPECT_FALSE(nextSawStop.get_future().get()) << "a fresh token for the next task";

    worker->Post(waitsUntilCancelled(&stopped));
    std::this_thread::sleep_for(20ms);
    const auto before = std::chrono::steady_clock::now();
    worker->Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    EXPECT_TRUE(stopped.get_future().get());
    EXPECT_FALSE(worker->Post([](std::stop_token) {})) << "nothing is taken once stopping";
    worker.reset();  // a second stop in the destructor is harmless
}

}  // namespace
