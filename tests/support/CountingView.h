#pragma once

#include "CVideoRenderer.h"
#include "GstRef.h"
#include "IVideoView.h"

#include <atomic>

// A 640 x 480 view without a window: the video sink asks it for a repaint for every frame that
// arrives, and it counts them.
class CountingView : public IVideoView {
public:
    ~CountingView() override { SetVideoSink(nullptr); }

    QSize ClientSize() const override { return {640, 480}; }
    void SetVideoSink(GstElement* offered) override
    {
        if (CVideoRenderer* renderer = sink ? CVideoRenderer::Of(sink.get()) : nullptr)
            renderer->SetRepaintHandler({});
        sink = AddRef(offered);
        if (CVideoRenderer* renderer = CVideoRenderer::Of(offered))
            renderer->SetRepaintHandler([this] { ++repaints; });
    }

    std::atomic<int> repaints{0};

private:
    GstElementRef sink;
};
