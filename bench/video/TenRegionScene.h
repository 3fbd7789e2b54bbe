#pragma once

// The scene and regions both measurement benchmarks use, so that their figures compare: a
// noisy frame around 22 °C in steps of 0.01 K, and ten regions (3 boxes, 3 lines, 4 spots).

#include "MeasurementRegion.h"

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

inline std::vector<std::uint16_t> Scene(int width, int height)
{
    std::vector<std::uint16_t> counts(static_cast<std::size_t>(width) * height);
    std::mt19937 random(7);
    std::normal_distribution<double> scene(29500, 300);
    for (auto& count : counts)
        count = static_cast<std::uint16_t>(scene(random));
    return counts;
}

// Boxes of a quarter of the frame's width and height, lines across it, spots spread over it.
inline std::vector<MeasurementRegion> TenRegions(int width, int height)
{
    const int w = width / 4;
    const int h = height / 4;
    return {
        {BoxRegion{w / 2, h / 2, w, h}, "Bx1", std::nullopt},
        {BoxRegion{2 * w, h, w, h}, "Bx2", std::nullopt},
        {BoxRegion{w, 2 * h, w, h}, "Bx3", std::nullopt},
        {LineRegion{0, height / 2, width - 1, height / 2}, "Li1", std::nullopt},
        {LineRegion{width / 3, 0, width / 3, height - 1}, "Li2", std::nullopt},
        {LineRegion{0, 0, width - 1, height - 1}, "Li3", std::nullopt},
        {SpotRegion{width / 2, height / 2, false}, "Sp1", std::nullopt},
        {SpotRegion{10, 10, false}, "Sp2", std::nullopt},
        {SpotRegion{width - 1, height - 1, true}, "Sp3", std::nullopt},
        {SpotRegion{width / 4, 3 * height / 4, true}, "Sp4", std::nullopt},
    };
}
