#pragma once

#include "BgrxConversion.h"

#include <memory>

struct RawFrame;

class ThermalView;

// How the frames of one stream become BGRx of the same size, no scaling: libyuv's SIMD rows or
// our own HD rows where they give what GStreamer's general converter gives (see
// PlanBgrxConversion), GStreamer's general converter (GstVideoConverter) for the rest, and
// 16-bit grey (the IR raw format) mapped through the thermal view where one is given: a gain
// following the scene and the operator's palette, with the colour bar and the marks drawn over
// the result. BGRx itself needs no conversion.
//
// Used by the video sink's conversion step (CVideoRenderer).
//
// Threading: one streaming thread configures and converts; nothing is shared between instances
// except the thermal view, whose own rules apply (see ThermalView).
class FrameConversion {
public:
    explicit FrameConversion(std::shared_ptr<ThermalView> thermal = nullptr);
    ~FrameConversion();
    FrameConversion(const FrameConversion&) = delete;
    FrameConversion& operator=(const FrameConversion&) = delete;

    // The thermal view 16-bit grey is mapped through; set before the first Configure.
    void SetThermal(std::shared_ptr<ThermalView> view) { thermal_ = std::move(view); }
    // Chooses the way for frames described by in into out (BGRx, same size). Tells the thermal
    // view that a new stream begins. False when frames of in cannot be converted.
    bool Configure(const GstVideoInfo& in, const GstVideoInfo& out);
    // Frames arrive as BGRx already (after Configure).
    bool PassesThrough() const { return passThrough_; }
    // Converts one frame along the way chosen.
    GstFlowReturn Convert(const GstVideoFrame& in, GstVideoFrame& out);
    // The 16-bit counts the frame converted last was made from; null unless frames go through
    // the thermal view. Right after Convert, on the same thread.
    std::shared_ptr<const RawFrame> CountsOfLastFrame() const;
    // Counts a frame that arrived (converted or not) for the live figures.
    void CountFrame();
    // How frames are converted, for diagnostics: "libyuv I420 BT.601", "general", ...
    const char* Describe() const;

private:
    void FreeGeneral();

    std::shared_ptr<ThermalView> thermal_;
    BgrxConversion fastPlan_;
    GstVideoConverter* general_ = nullptr;  // for frames off the fast path; null otherwise
    bool thermalPath_ = false;              // 16-bit frames mapped through the thermal view
    bool passThrough_ = false;
};
