#pragma once

#include "GstRef.h"
#include "IMediaControl.h"

// Run/pause/stop of a pipeline. Running = PLAYING, Paused = PAUSED, Stopped = READY.
// Called on the user-interface thread; state changes of live sources complete asynchronously
// on GStreamer's own threads.
class GstMediaControl final : public IMediaControl {
public:
    explicit GstMediaControl(GstElement* pipeline);
    VideoResult Run() override;
    VideoResult Pause() override;
    VideoResult Stop() override;

private:
    VideoResult ChangeState(GstState target);
    GstElementRef pipeline_;
};
