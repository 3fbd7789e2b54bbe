#pragma once

#include "IVideoView.h"

#include <QTest>

#include <chrono>
#include <functional>

// Waits until condition holds, letting the application's events run (posted graph events
// among them); true when it held within limit.
inline bool WaitFor(const std::function<bool()>& condition,
                    std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        QTest::qWait(20);
    }
    return condition();
}

// A 640 x 480 view that shows nothing: for graphs whose pictures the test does not look at.
class BlindView : public IVideoView {
public:
    QSize ClientSize() const override { return {640, 480}; }
    void SetVideoSink(GstElement*) override {}
};
