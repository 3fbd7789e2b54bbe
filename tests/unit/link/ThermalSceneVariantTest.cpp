// The simulator's scene variants: what tests of several cameras at once rely on, that every
// camera's picture differs from the others' and keeps moving, and that the time stamp is read
// back in each.
#include "ThermalScene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using thermal_scene::kSceneHeight;
using thermal_scene::kSceneWidth;

std::vector<std::uint8_t> Frame(int variant, std::uint64_t frameNumber)
{
    std::vector<std::uint8_t> luma(static_cast<std::size_t>(kSceneWidth) * kSceneHeight);
    thermal_scene::Render(luma.data(), kSceneWidth, kSceneHeight, kSceneWidth, frameNumber, 123456789u, false,
                          variant);
    return luma;
}

// Mean absolute difference of two frames, below the stamp rows (the same in every frame here).
double MeanDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    const std::size_t first = static_cast<std::size_t>(thermal_scene::kStampBlock) * kSceneWidth;
    double sum = 0;
    for (std::size_t i = first; i < a.size(); ++i)
        sum += std::abs(a[i] - b[i]);
    return sum / static_cast<double>(a.size() - first);
}

TEST(ThermalSceneVariant, EachCameraShowsItsOwnMovingPictureWithItsStamp)
{
    constexpr int kCameras = 9;  // the largest wall
    std::vector<std::vector<std::uint8_t>> frames;
    for (int variant = 0; variant < kCameras; ++variant) {
        frames.push_back(Frame(variant, 10));
        const auto& frame = frames.back();
        const auto stamp = thermal_scene::ReadStamp(kSceneWidth, kSceneHeight, kSceneWidth,
                                                    [&](int x, int y) { return frame[y * kSceneWidth + x]; });
        EXPECT_EQ(stamp, 123456789u) << "variant " << variant;
        // A quarter of a turn later the blob has moved well away.
        EXPECT_GT(MeanDifference(frame, Frame(variant, 40)), 3.0) << "variant " << variant << " stands still";
    }
    for (int a = 0; a < kCameras; ++a)
        for (int b = a + 1; b < kCameras; ++b)
            EXPECT_GT(MeanDifference(frames[a], frames[b]), 3.0) << "variants " << a << " and " << b << " look alike";
}

TEST(ThermalSceneVariant, StillBlobCentreIsWhereEachVariantDrawsItsBlob)
{
    for (int variant : {0, 1, 2, 5}) {
        std::vector<std::uint8_t> luma(static_cast<std::size_t>(kSceneWidth) * kSceneHeight);
        thermal_scene::Render(luma.data(), kSceneWidth, kSceneHeight, kSceneWidth, 77, 0, true, variant);
        const auto centre = thermal_scene::StillBlobCentre(kSceneWidth, kSceneHeight, variant);
        EXPECT_NEAR(luma[centre.y * kSceneWidth + centre.x], centre.luma, 2) << "variant " << variant;
    }
}

}  // namespace
