#pragma once

#include "IVideoDeviceEvents.h"

#include <unistd.h>

#include <deque>

// Capture-device plug and unplug events a test pushes; its descriptor (a pipe) is readable while
// events wait, as the udev monitor's socket is.
class FakeVideoDeviceEvents : public IVideoDeviceEvents {
public:
    FakeVideoDeviceEvents()
    {
        if (pipe(ends_) != 0)
            ends_[0] = ends_[1] = -1;
    }
    ~FakeVideoDeviceEvents() override
    {
        for (int end : ends_)
            if (end >= 0)
                close(end);
    }

    void Push(Change change, VideoCaptureDevice device)
    {
        waiting_.push_back({change, std::move(device)});
        const char one = 1;
        [[maybe_unused]] const ssize_t written = write(ends_[1], &one, 1);
    }

    int fd() const override { return ends_[0]; }
    std::optional<Event> Receive() override
    {
        char one = 0;
        if (waiting_.empty() || read(ends_[0], &one, 1) != 1)
            return std::nullopt;
        Event event = std::move(waiting_.front());
        waiting_.pop_front();
        return event;
    }

private:
    int ends_[2] = {-1, -1};
    std::deque<Event> waiting_;
};
