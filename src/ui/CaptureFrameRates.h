#pragma once

#include "CVMR_Capture.h"
#include "IFrameRateGraph.h"

// The frame-rate operations of the window's video object, as the frame-rate box uses them.
class CaptureFrameRates : public IFrameRateGraph {
public:
    explicit CaptureFrameRates(CVMR_Capture& capture) : capture_(capture) {}

    std::vector<float> FrameRates() const override { return capture_.frameRates; }
    double CurrentFrameRate() override { return capture_.GetFrameRate(); }
    void SetFrameRate(double hertz) override { capture_.SetFrameRate(hertz); }
    void StopGraph() override { capture_.StopGraph(); }
    void StartStream() override { capture_.StartStream(); }

private:
    CVMR_Capture& capture_;
};
