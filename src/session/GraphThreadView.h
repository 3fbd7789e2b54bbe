#pragma once

#include "IVideoView.h"

#include <functional>
#include <memory>

class IFrameServices;

// The video view as a build on the graph thread sees it: the client size and the native window
// taken on the user-interface thread before the build was posted. The sink the build makes gets
// that window at once (so that it draws from its first frame), and the view itself is handed the
// sink on the user-interface thread, while its owner (alive) lives.
//
// Threading: made on the user-interface thread; SetVideoSink and ClientSize on the graph thread.
class GraphThreadView : public IVideoView {
public:
    GraphThreadView(IVideoView& view, IFrameServices& frame, std::weak_ptr<int> alive);

    QSize ClientSize() const override { return clientSize_; }
    void SetVideoSink(GstElement* sink) override;
    SinkWindow WindowForSink() override { return window_; }

private:
    IVideoView& view_;
    IFrameServices& frame_;
    std::weak_ptr<int> alive_;
    QSize clientSize_;
    SinkWindow window_;
};
