#pragma once

#include "CVMR_Capture.h"
#include "IFrameRateGraph.h"

#include <memory>

class IFrameServices;
class SessionWorker;

// The frame-rate operations of the window's video object, as the frame-rate box uses them.
//
// Concurrency: called on the user-interface thread. The rates are read from the facts the graph
// thread published last; the changes go to the graph's worker in the order they were made, and a
// message box one of them asks for is shown back here.
class CaptureFrameRates : public IFrameRateGraph {
public:
    CaptureFrameRates(CVMR_Capture& capture, SessionWorker& worker, IFrameServices& frame);
    ~CaptureFrameRates() override;

    std::vector<float> FrameRates() const override { return capture_.Published().frameRates; }
    double CurrentFrameRate() override { return capture_.Published().frameRate; }
    void SetFrameRate(double hertz) override;
    void StopGraph() override;
    void StartStream() override;

private:
    void OnGraph(std::function<void(CVMR_Capture&)> work);

    CVMR_Capture& capture_;
    SessionWorker& worker_;
    IFrameServices& frame_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
