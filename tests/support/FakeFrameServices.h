#pragma once

#include "IFrameServices.h"

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Queues posted work until the test runs it, as the user-interface thread would.
class FakeFrameServices : public IFrameServices {
public:
    void PostToUiThread(std::function<void()> work) override
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(work));
    }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void SetStatusText(const std::string& text) override { statusText = text; }
    void FocusMainWindow() override { ++focusRequests; }

    // Runs what was posted so far, in order; returns how many items ran.
    int RunPosted()
    {
        int ran = 0;
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                if (posted_.empty())
                    return ran;
                work = std::move(posted_.front());
                posted_.pop_front();
            }
            work();
            ++ran;
        }
    }
    std::size_t PendingCount()
    {
        std::lock_guard lock(mutex_);
        return posted_.size();
    }

    std::vector<std::string> messages;
    std::string statusText;
    int focusRequests = 0;

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> posted_;
};
