// The whole per-frame cost of measuring in the window, on the streaming thread: the thermal
// view's mapping with the colour bar and marks (the baseline, "Bare"), and the same with the
// measurement overlay of ten regions (3 boxes, 3 lines, 4 spots) read from the frame's counts,
// drawn with their labels and readings, and one isotherm painted over the picture and the bar
// ("Measured"; "RegionsOnly" without the isotherm). The difference is what measuring adds to a frame; the goal is at most 1 ms at
// 640x480. Runs with QT_QPA_PLATFORM=offscreen (fonts need a QGuiApplication).

#include "MeasurementOverlay.h"
#include "ThermalAnnotation.h"
#include "ThermalView.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

std::vector<std::uint16_t> Scene(int width, int height)
{
    std::vector<std::uint16_t> counts(static_cast<std::size_t>(width) * height);
    std::mt19937 random(7);
    std::normal_distribution<double> scene(29500, 300);
    for (auto& count : counts)
        count = static_cast<std::uint16_t>(scene(random));
    return counts;
}

MeasurementScene TenRegions(int width, int height)
{
    const int w = width / 4;
    const int h = height / 4;
    MeasurementScene scene;
    scene.regions = {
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
    scene.selected = "Bx2";
    scene.fired = {"Bx1"};
    scene.isotherm = Isotherm{IsothermBand::Above, 298.15, 0};
    return scene;
}

void Run(benchmark::State& state, bool measured, bool isotherm = true)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const std::vector<std::uint16_t> counts = Scene(width, height);
    std::vector<std::uint8_t> bgrx(static_cast<std::size_t>(width) * height * 4);
    ThermalView view;
    view.SetScale(TemperatureScale::CentiKelvin);
    view.SetAnnotator(&DrawThermalAnnotation);
    if (measured) {
        auto overlay = std::make_shared<MeasurementOverlay>();
        MeasurementScene scene = TenRegions(width, height);
        if (!isotherm)
            scene.isotherm.reset();
        overlay->SetScene(std::move(scene));
        view.SetOverlay(overlay);
    }
    for (auto _ : state) {
        view.Map(counts.data(), width, height, width * 2, bgrx.data(), width * 4);
        benchmark::DoNotOptimize(bgrx.data());
    }
}

void Bare(benchmark::State& state) { Run(state, false); }
void Measured(benchmark::State& state) { Run(state, true); }
void RegionsOnly(benchmark::State& state) { Run(state, true, false); }

}  // namespace

BENCHMARK(Bare)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(Measured)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(RegionsOnly)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
