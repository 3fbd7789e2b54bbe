// The whole per-frame cost of measuring in the window, on the streaming thread: the thermal
// view's mapping with the colour bar and marks (the baseline, "Bare"), and the same with the
// measurement overlay of ten regions (3 boxes, 3 lines, 4 spots) read from the frame's counts,
// drawn with their labels and readings, and one isotherm painted over the picture and the bar
// ("Measured"; "RegionsOnly" without the isotherm). The difference is what measuring adds to a frame; the goal is at most 1 ms at
// 640x480. Runs with QT_QPA_PLATFORM=offscreen (fonts need a QGuiApplication).

#include "MeasurementOverlay.h"
#include "TenRegionScene.h"
#include "ThermalAnnotation.h"
#include "ThermalView.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

MeasurementScene TenRegionScene(int width, int height)
{
    MeasurementScene scene;
    scene.regions = TenRegions(width, height);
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
        MeasurementScene scene = TenRegionScene(width, height);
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
