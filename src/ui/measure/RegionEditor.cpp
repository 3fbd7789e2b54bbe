/*
 * Keeps the list of measurement regions and changes it in response to mouse input. Press either
 * grabs an existing region or adds a new one, and records the anchor point, the index and the
 * starting shape; Drag computes the new shape from that record; Release ends the drag and discards
 * a shape that was never stretched. The selection is held as a label, the drag as an index into
 * the list, so code that replaces or removes regions has to end the drag.
 */
#include "RegionEditor.h"

#include "Overloaded.h"
#include "RegionLabels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Projects the point onto the line and limits t to the segment, so beyond an end the distance is
// to that end. For a line from (0,0) to (10,0) and the point (13,4), t is 1.3, limited to 1, and
// the distance is 5.
double DistanceToSegment(double px, double py, const LineRegion& line)
{
    const double dx = line.x2 - line.x1;
    const double dy = line.y2 - line.y1;
    const double length = dx * dx + dy * dy;
    // Here length is the squared length. A line whose ends coincide takes t as 0 and is measured
    // as a point.
    double t = length > 0 ? ((px - line.x1) * dx + (py - line.y1) * dy) / length : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (line.x1 + t * dx), py - (line.y1 + t * dy));
}

// A box is hit anywhere inside, not just on its border. With x 10, width 5 and tolerance 2 it
// accepts x from 8 to 16.
bool Near(const RegionShape& shape, int x, int y, int tolerance)
{
    return std::visit(Overloaded{
                          [&](const SpotRegion& spot) {
                              return std::abs(spot.x - x) <= tolerance && std::abs(spot.y - y) <= tolerance;
                          },
                          [&](const BoxRegion& box) {
                              return x >= box.x - tolerance && x < box.x + box.width + tolerance &&
                                     y >= box.y - tolerance && y < box.y + box.height + tolerance;
                          },
                          [&](const LineRegion& line) { return DistanceToSegment(x, y, line) <= tolerance; },
                      },
                      shape);
}

// The lambdas take their shape by value, so the original is untouched; Drag depends on this to
// reuse before_.
RegionShape Moved(const RegionShape& shape, int dx, int dy)
{
    return std::visit(Overloaded{
                          [&](SpotRegion spot) -> RegionShape {
                              spot.x += dx;
                              spot.y += dy;
                              return spot;
                          },
                          [&](BoxRegion box) -> RegionShape {
                              box.x += dx;
                              box.y += dy;
                              return box;
                          },
                          [&](LineRegion line) -> RegionShape {
                              line.x1 += dx;
                              line.x2 += dx;
                              line.y1 += dy;
                              line.y2 += dy;
                              return line;
                          },
                      },
                      shape);
}

// Tells whether a drawn shape was stretched beyond its start: Press begins a box at 1 x 1 and a
// line with both ends on one pixel. A spot has no size to draw and passes.
bool HasSize(const RegionShape& shape)
{
    return std::visit(Overloaded{
                          [](const SpotRegion&) { return true; },
                          [](const BoxRegion& box) { return box.width > 1 || box.height > 1; },
                          [](const LineRegion& line) { return line.x1 != line.x2 || line.y1 != line.y2; },
                      },
                      shape);
}

std::vector<std::string> LabelsOf(const std::vector<MeasurementRegion>& regions)
{
    std::vector<std::string> labels;
    for (const MeasurementRegion& region : regions)
        labels.push_back(region.label);
    return labels;
}

}  // namespace

void RegionEditor::SetFrameSize(int width, int height)
{
    frameWidth_ = width;
    frameHeight_ = height;
}

void RegionEditor::SetRegions(std::vector<MeasurementRegion> regions)
{
    regions_ = std::move(regions);
    // The dragged index belonged to the old list. The selection survives if a region with that
    // label is still there.
    drag_ = DragKind::None;
    if (!SelectedRegion())
        selected_.clear();
}

// The pointer goes into regions_, so adding or removing regions can leave it dangling. Null means
// that nothing is selected or that the label has no region.
MeasurementRegion* RegionEditor::SelectedRegion()
{
    for (MeasurementRegion& region : regions_)
        if (!selected_.empty() && region.label == selected_)
            return &region;
    return nullptr;
}

std::optional<std::size_t> RegionEditor::RegionAt(int x, int y, int tolerance) const
{
    // Walks from the newest region to the oldest, so the one added last wins where several
    // overlap. Testing before the decrement keeps the unsigned index from wrapping on an empty
    // list.
    for (std::size_t i = regions_.size(); i-- > 0;)
        if (Near(regions_[i].shape, x, y, tolerance))
            return i;
    return std::nullopt;
}

bool RegionEditor::Press(int x, int y, int tolerance)
{
    drag_ = DragKind::None;
    anchorX_ = x;
    anchorY_ = y;
    // An existing region takes precedence over the tool, so a new one cannot be started on top of
    // it.
    if (const auto hit = RegionAt(x, y, tolerance)) {
        dragged_ = *hit;
        before_ = regions_[*hit].shape;
        selected_ = regions_[*hit].label;
        drag_ = DragKind::Moving;
        return true;
    }
    // With no tool or a full list, a press on an empty place just clears the selection, and
    // reports a change if there was one.
    if (tool_ == MeasureTool::None || regions_.size() >= kMaxRegions) {
        const bool changed = !selected_.empty();
        selected_.clear();
        return changed;
    }
    MeasurementRegion region;
    switch (tool_) {
    case MeasureTool::Spot:
        region.shape = SpotRegion{x, y, spotMean_};
        break;
    case MeasureTool::Box:
        region.shape = BoxRegion{x, y, 1, 1};
        break;
    default:
        region.shape = LineRegion{x, y, x, y};
        break;
    }
    // The label is chosen before the region joins the list, so its own empty label is not among
    // those searched.
    region.label = RegionLabel(region.Kind(), FreeRegionNumber(region.Kind(), LabelsOf(regions_)));
    selected_ = region.label;
    regions_.push_back(std::move(region));
    dragged_ = regions_.size() - 1;
    before_ = regions_.back().shape;
    // A new spot is complete at once and can be pulled along while the button is held; a box or
    // line still has to be stretched.
    drag_ = tool_ == MeasureTool::Spot ? DragKind::Moving : DragKind::Drawing;
    return true;
}

bool RegionEditor::Drag(int x, int y)
{
    // The index is checked again because MutableRegions lets a caller shorten the list during a
    // drag.
    if (drag_ == DragKind::None || dragged_ >= regions_.size())
        return false;
    RegionShape& shape = regions_[dragged_].shape;
    const RegionShape was = shape;
    if (drag_ == DragKind::Moving) {
        // The shift is taken from the shape at press time, not from the last position. After being
        // held at the frame's edge, the region therefore lines up with the pointer again when it
        // comes back.
        shape = Moved(before_, x - anchorX_, y - anchorY_);
        // When drawing instead, the box spans the anchor and the pointer with both pixels
        // included: from (10,10) to (6,12) it gets x 6, y 10, width 5 and height 3.
        Clamp(shape);
    } else if (auto* box = std::get_if<BoxRegion>(&shape)) {
        *box = {std::min(anchorX_, x), std::min(anchorY_, y), std::abs(x - anchorX_) + 1, std::abs(y - anchorY_) + 1};
    } else if (auto* line = std::get_if<LineRegion>(&shape)) {
        line->x2 = x;
        line->y2 = y;
    }
    return !(shape == was);
}

bool RegionEditor::Release()
{
    const DragKind was = drag_;
    drag_ = DragKind::None;
    // Ending a move removes nothing. A press and release without stretching a new box or line
    // takes it out again, so a plain click leaves no region behind.
    if (was != DragKind::Drawing || dragged_ >= regions_.size() || HasSize(regions_[dragged_].shape))
        return false;
    if (regions_[dragged_].label == selected_)
        selected_.clear();
    regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(dragged_));
    return true;
}

bool RegionEditor::DeleteSelected()
{
    const auto at = std::find_if(regions_.begin(), regions_.end(),
                                 [&](const MeasurementRegion& region) { return region.label == selected_; });
    if (selected_.empty() || at == regions_.end())
        return false;
    regions_.erase(at);
    selected_.clear();
    // Erasing shifts the later indexes, so a drag still under way could otherwise go on with a
    // different region.
    drag_ = DragKind::None;
    return true;
}

// Keeps a moved shape whole inside the frame.
void RegionEditor::Clamp(RegionShape& shape) const
{
    if (frameWidth_ <= 0 || frameHeight_ <= 0)
        return;
    int left = 0, top = 0, right = 0, bottom = 0;  // the shape's extent
    std::visit(Overloaded{
                   [&](const SpotRegion& spot) { left = right = spot.x, top = bottom = spot.y; },
                   [&](const BoxRegion& box) {
                       left = box.x, top = box.y, right = box.x + box.width - 1, bottom = box.y + box.height - 1;
                   },
                   [&](const LineRegion& line) {
                       left = std::min(line.x1, line.x2), right = std::max(line.x1, line.x2);
                       top = std::min(line.y1, line.y2), bottom = std::max(line.y1, line.y2);
                   },
               },
               shape);
    // Shifts the shape back by its overhang without resizing it. In a frame 640 wide, a box at x
    // 620 with width 50 ends at 669, so dx is -30 and x becomes 590. The max with -left stops a
    // shape wider than the frame at 0, leaving it to overhang on the right; the vertical direction
    // works the same way.
    int dx = 0, dy = 0;
    if (left < 0)
        dx = -left;
    else if (right >= frameWidth_)
        dx = std::max(-left, frameWidth_ - 1 - right);
    if (top < 0)
        dy = -top;
    else if (bottom >= frameHeight_)
        dy = std::max(-top, frameHeight_ - 1 - bottom);
    shape = Moved(shape, dx, dy);
}
