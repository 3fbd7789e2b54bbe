// The thermal view's per-frame work on the streaming thread: histogram, percentiles, smoothing,
// the count table and the mapping into BGRx, with the newest frame kept and the extremes found,
// for the IR raw size (320x240) and larger sensors (640x480, 1280x1024). At 30 frames per second
// the budget is 33 ms a frame.

#include "ThermalView.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

void MapFrames(benchmark::State& state, GainMode mode)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    std::vector<std::uint16_t> counts(static_cast<std::size_t>(width) * height);
    std::mt19937 random(7);
    std::normal_distribution<double> scene(29500, 300);
    for (auto& count : counts)
        count = static_cast<std::uint16_t>(scene(random));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    ThermalView view;
    view.SetPalette(ThermalPalette::Iron);
    view.SetGainMode(mode);
    for (auto _ : state) {
        view.Map(counts.data(), width, height, width * 2, out.data(), width * 4);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void Linear(benchmark::State& state) { MapFrames(state, GainMode::Linear); }
void Equalised(benchmark::State& state) { MapFrames(state, GainMode::Equalised); }

BENCHMARK(Linear)->Args({320, 240})->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMillisecond);
BENCHMARK(Equalised)->Args({320, 240})->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
