#pragma once

#include "CountPlane.h"
#include "ThermalMapping.h"

#include <cstdlib>
#include <optional>
#include <vector>

// The shapes an operator measures on a thermal frame, and what their pixels hold, in counts:
// a spot (one pixel, or the mean of the 3x3 pixels around it), a box (minimum, maximum and mean,
// and where the extremes lie) and a line (the same along its pixels, and the profile). All
// positions are frame pixels; parts of a shape outside the frame are left out, so a frame of
// another size still reads what of the shape it covers.
//
// Threading: plain functions and value types; no shared state.

struct SpotRegion {
    int x = 0;
    int y = 0;
    bool mean3x3 = false;  // the mean of the pixel and its neighbours inside the frame
    friend bool operator==(const SpotRegion&, const SpotRegion&) = default;
};

struct BoxRegion {
    int x = 0;  // top left
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const BoxRegion&, const BoxRegion&) = default;
};

struct LineRegion {
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    friend bool operator==(const LineRegion&, const LineRegion&) = default;
};

// What the pixels of a shape hold. coldest and hottest: the first pixel of the lowest and of the
// highest count in the order the shape is walked (reading order for a box, from the first end
// for a line).
struct CountStatistics {
    FramePoint coldest;
    FramePoint hottest;
    double mean = 0;
    int pixels = 0;
};

struct LineCounts {
    CountStatistics statistics;
    std::vector<FramePoint> profile;  // the line's pixels inside the frame, from (x1, y1) to (x2, y2)
};

// The part of a box that lies in the frame, as pixel bounds (right and bottom excluded); empty
// when none does.
struct PixelBounds {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
};
PixelBounds BoundsInFrame(const CountPlane& plane, const BoxRegion& box);
// The box a spot reads: its pixel, or the 3x3 pixels around it.
BoxRegion SpotBox(const SpotRegion& spot);

// Calls visit(count) for each pixel of bounds.
template <typename Visit>
void ForEachCountIn(const CountPlane& plane, const PixelBounds& bounds, Visit&& visit)
{
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        const std::uint16_t* row = plane.Row(y);
        for (int x = bounds.left; x < bounds.right; ++x)
            visit(row[x]);
    }
}

// The count of a spot (a mean: not a whole count); none when its pixel is outside the frame.
std::optional<double> SpotCount(const CountPlane& plane, const SpotRegion& spot);
// None when no pixel of the box lies in the frame, or the box is empty.
std::optional<CountStatistics> BoxCounts(const CountPlane& plane, const BoxRegion& box);
// None when no pixel of the line lies in the frame.
std::optional<LineCounts> LineCountsOf(const CountPlane& plane, const LineRegion& line);

// Calls visit(x, y) for each pixel of the line from (x1, y1) to (x2, y2), both ends included,
// one pixel per step along the longer axis (Bresenham's rule: the pixel nearest the true line,
// ties towards the end point).
template <typename Visit>
void ForEachLinePixel(const LineRegion& line, Visit&& visit)
{
    const int dx = std::abs(line.x2 - line.x1);
    const int dy = -std::abs(line.y2 - line.y1);
    const int stepX = line.x1 < line.x2 ? 1 : -1;
    const int stepY = line.y1 < line.y2 ? 1 : -1;
    int error = dx + dy;
    int x = line.x1;
    int y = line.y1;
    for (;;) {
        visit(x, y);
        if (x == line.x2 && y == line.y2)
            return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}
