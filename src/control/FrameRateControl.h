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
// The camera's reads and writes go through the resource access, which on the window runs them on
// the camera session's worker: the rate read of an older camera fills the box at once and selects
// the camera's rate when the answer comes (a newer fill replaces a read not yet sent, and an
// answer for a fill that a newer one replaced, or that came after the operator chose a rate, is
// dropped); the rate and temperature-format writes are issued in the order chosen and not
// waited for (their outcome was never shown).
//
// User-interface thread only.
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
    // Box 1013 after the camera's temperature table was read (at each playback start and after
    // a choice): usable while the format played is an IR one, showing the table the camera
    // really has. entry: 0 the plain signal, 1 steps of 0.1 K, 2 steps of 0.01 K (the box's
    // order). The camera keeps its table across a restart or a Stop and Play in the default
    // format, so the box follows the camera rather than the last choice.
    void ShowTemperatureFormat(int entry);

private:
    void AddGraphRates(std::int32_t current, int* lastMatch);

    IFormatBar& bar_;
    IFrameServices& frame_;
    ICameraWriter& camera_;
    ICameraResources& resources_;
    IFrameRateGraph& graph_;
    // Counts the fills of box 1012, so that a late answer selects only in the box it was read for.
    std::uint64_t fills_ = 0;
};
