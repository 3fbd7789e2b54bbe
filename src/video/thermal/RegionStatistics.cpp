/*
 * Walks the frame pixels of a box or line and gathers lowest, highest and mean count.
 * StatisticsBuilder does the gathering for both shapes; boxes are first clipped to the frame by
 * BoundsInFrame, while lines are tested pixel by pixel. A spot is read as a small box.
 */
#include "RegionStatistics.h"

#include <algorithm>

namespace {

// Gathers counts one pixel at a time.
class StatisticsBuilder {
public:
    void Add(int x, int y, std::uint16_t count)
    {
        // The first pixel sets both extremes, so later counts compare with real ones. The
        // comparisons are strict, which keeps the earlier pixel on a tie.
        if (found_.pixels == 0) {
            found_.coldest = found_.hottest = {x, y, count};
        } else if (count < found_.coldest.count) {
            found_.coldest = {x, y, count};
        } else if (count > found_.hottest.count) {
            found_.hottest = {x, y, count};
        }
        sum_ += count;
        ++found_.pixels;
    }
    std::optional<CountStatistics> Result() const
    {
        if (found_.pixels == 0)
            return std::nullopt;
        CountStatistics result = found_;
        result.mean = static_cast<double>(sum_) / found_.pixels;
        return result;
    }

private:
    CountStatistics found_;
    // 32 bits could overflow from 65538 pixels at count 65535.
    std::uint64_t sum_ = 0;
};

}  // namespace

PixelBounds BoundsInFrame(const CountPlane& plane, const BoxRegion& box)
{
    if (plane.IsEmpty() || box.width <= 0 || box.height <= 0)
        return {};
    // In 64 bits: a box may reach far outside the frame.
    const auto clampTo = [](std::int64_t at, int size) { return static_cast<int>(std::clamp<std::int64_t>(at, 0, size)); };
    // In a frame 640 wide, a box at x -5 with width 20 gives 0 to 15. One starting at 700 gives
    // 640 to 640, which is empty, so loops over it do nothing.
    return {clampTo(box.x, plane.width), clampTo(box.y, plane.height),
            clampTo(static_cast<std::int64_t>(box.x) + box.width, plane.width),
            clampTo(static_cast<std::int64_t>(box.y) + box.height, plane.height)};
}

BoxRegion SpotBox(const SpotRegion& spot)
{
    return spot.mean3x3 ? BoxRegion{spot.x - 1, spot.y - 1, 3, 3} : BoxRegion{spot.x, spot.y, 1, 1};
}

std::optional<double> SpotCount(const CountPlane& plane, const SpotRegion& spot)
{
    if (plane.IsEmpty() || !plane.Contains(spot.x, spot.y))
        return std::nullopt;
    if (!spot.mean3x3)
        return plane.At(spot.x, spot.y);
    // The result can be dereferenced because the centre pixel was found in the frame above. At a
    // frame corner the mean covers four pixels.
    return BoxCounts(plane, SpotBox(spot))->mean;
}

std::optional<CountStatistics> BoxCounts(const CountPlane& plane, const BoxRegion& box)
{
    const PixelBounds bounds = BoundsInFrame(plane, box);
    StatisticsBuilder builder;
    for (int y = bounds.top; y < bounds.bottom; ++y) {
        const std::uint16_t* row = plane.Row(y);
        for (int x = bounds.left; x < bounds.right; ++x)
            builder.Add(x, y, row[x]);
    }
    return builder.Result();
}

std::optional<LineCounts> LineCountsOf(const CountPlane& plane, const LineRegion& line)
{
    if (plane.IsEmpty())
        return std::nullopt;
    LineCounts result;
    StatisticsBuilder builder;
    // The builder and the profile take the same pixels in the same order, so the statistics
    // describe exactly what the profile holds.
    ForEachLinePixel(line, [&](int x, int y) {
        if (!plane.Contains(x, y))
            return;
        const std::uint16_t count = plane.At(x, y);
        builder.Add(x, y, count);
        result.profile.push_back({x, y, count});
    });
    const auto statistics = builder.Result();
    if (!statistics)
        return std::nullopt;
    result.statistics = *statistics;
    return result;
}
