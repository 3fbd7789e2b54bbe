/*
 * Builds the camera's box from up to five reader calls and turns a box into fractions of the video
 * size. The edges are read before the extents, because right and bottom are computed from them.
 */
#include "MeasurementBox.h"

#include <algorithm>
#include <climits>

namespace {
const std::string kBoxPath = ".image.sysimg.measureFuncs.mbox.1.";

// Edge + extent from camera values, held within 32 bits (a hostile answer must not overflow).
std::int32_t EdgePlusExtent(std::int32_t edge, std::int32_t extent)
{
    // Added in 64 bits and then clamped: an edge of INT32_MAX with an extent of 1 gives INT32_MAX,
    // where a 32-bit sum would overflow.
    const std::int64_t sum = std::int64_t{edge} + extent;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, INT32_MIN, INT32_MAX));
}
}  // namespace

std::optional<MeasurementBox> ReadMeasurementBox(const IntResourceReader& reader)
{
    MeasurementBox box;
    // Only an answered 0 ends the reading here; when no answer comes, the box counts as active.
    if (const auto active = reader(kBoxPath + "active"); active && *active == 0)
        return std::nullopt;
    if (const auto x = reader(kBoxPath + "x"))
        box.left = *x;
    if (const auto y = reader(kBoxPath + "y"))
        box.top = *y;
    // Counts from the left just read: x 200 and width 50 give right 250.
    if (const auto width = reader(kBoxPath + "width"))
        box.right = EdgePlusExtent(box.left, *width);
    if (const auto height = reader(kBoxPath + "height"))
        box.bottom = EdgePlusExtent(box.top, *height);
    return box;
}

std::optional<RelativeRect> OverlayRectangle(const MeasurementBox& box, std::int32_t videoWidth,
                                             std::int32_t videoHeight)
{
    // Both sizes are divisors below, so an unknown or empty video size gives no rectangle.
    if (videoWidth <= 0 || videoHeight <= 0)
        return std::nullopt;
    const float w = static_cast<float>(videoWidth);
    const float h = static_cast<float>(videoHeight);
    return RelativeRect{static_cast<float>(box.left) / w, static_cast<float>(box.top) / h,
                        static_cast<float>(box.right) / w, static_cast<float>(box.bottom) / h};
}
