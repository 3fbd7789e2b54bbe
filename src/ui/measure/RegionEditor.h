#pragma once

#include "MeasurementRegion.h"

#include <optional>
#include <string>
#include <vector>

// The operator's editing of measurement regions with the mouse, in frame pixels: the chosen
// tool draws a new region where the button goes down (a spot at once; a box or line stretched
// while the button is held), a press on a region selects it and drags it along, Delete removes
// the selected one. New regions take the lowest free label of their kind (RegionLabels.h). A box
// drawn without size, or a line without length, is dropped on release. At most kMaxRegions.
//
// Threading: user-interface thread; a plain object, no Qt.
enum class MeasureTool { None, Spot, Box, Line };

class RegionEditor {
public:
    static constexpr int kMaxRegions = 20;

    void SetTool(MeasureTool tool) { tool_ = tool; }
    MeasureTool Tool() const { return tool_; }
    // New spots read the 3x3 mean (else one pixel).
    void SetSpotMean(bool mean3x3) { spotMean_ = mean3x3; }
    bool SpotMean() const { return spotMean_; }
    // Moved regions are kept inside a frame of this size (0 x 0: not known, not kept).
    void SetFrameSize(int width, int height);

    // Button down at frame pixel at; tolerance: how near (frame pixels) grabs a region. True when
    // the regions or the selection changed.
    bool Press(int x, int y, int tolerance);
    // The pointer moved with the button down; true when a region changed.
    bool Drag(int x, int y);
    // Button up; true when a region changed (a region without size dropped).
    bool Release();
    bool IsDragging() const { return drag_ != DragKind::None; }
    // Removes the selected region; false when none is selected.
    bool DeleteSelected();

    const std::vector<MeasurementRegion>& Regions() const { return regions_; }
    std::vector<MeasurementRegion>& MutableRegions() { return regions_; }
    void SetRegions(std::vector<MeasurementRegion> regions);
    // The selected region's label; empty: none.
    const std::string& Selected() const { return selected_; }
    void Select(const std::string& label) { selected_ = label; }
    MeasurementRegion* SelectedRegion();
    // The index of the topmost region within tolerance of (x, y); none: no region there.
    std::optional<std::size_t> RegionAt(int x, int y, int tolerance) const;

private:
    enum class DragKind { None, Drawing, Moving };
    void Clamp(RegionShape& shape) const;

    MeasureTool tool_ = MeasureTool::None;
    bool spotMean_ = false;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    std::vector<MeasurementRegion> regions_;
    std::string selected_;
    DragKind drag_ = DragKind::None;
    std::size_t dragged_ = 0;
    int anchorX_ = 0;
    int anchorY_ = 0;
    RegionShape before_;  // the dragged region's shape when the button went down
};
