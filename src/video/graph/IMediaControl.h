#pragma once

#include "VideoResult.h"

// Run, pause and stop of a graph. User-interface thread only.
class IMediaControl {
public:
    virtual ~IMediaControl() = default;
    virtual VideoResult Run() = 0;
    virtual VideoResult Pause() = 0;
    virtual VideoResult Stop() = 0;
};
