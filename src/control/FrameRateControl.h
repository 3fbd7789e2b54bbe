#pragma once

#include <cstdint>
#include <string>

class ICameraResources;
class ICameraWriter;
class IFormatBar;
class IFrameRateGraph;
class IFrameServices;

// Item text of a graph frame rate: "%.1f Hz" above 10 Hz, "%.2f Hz" at 10 Hz and below.
std::string FrameRateText(double hertz);
// Item value of a graph frame rate: millihertz, truncated toward zero.
std::int32_t FrameRateValue(double hertz);

// The frame-rate box (1012) and the temperature-format box (1013) of the format bar.
//
// User-interface thread only; reads and writes block for one resource exchange.
class FrameRateControl {
public:
    static constexpr const char* kRtpFrequency = ".system.rtp.frequency";
    static constexpr const char* kTlutActive = ".tlut.active";
    static constexpr const char* kTlutFormat = ".tlut.format";

    FrameRateControl(IFormatBar& bar, IFrameServices& frame, ICameraWriter& camera, ICameraResources& resources,
                     IFrameRateGraph& graph);

    // Rebuilds box 1012 for the current device, just after its graph was built.
    void FillFrameRateBox();
    void OnFrameRateSelected();
    void OnTemperatureFormatSelected();

private:
    void AddGraphRates(std::int32_t current, int* lastMatch);

    IFormatBar& bar_;
    IFrameServices& frame_;
    ICameraWriter& camera_;
    ICameraResources& resources_;
    IFrameRateGraph& graph_;
};
