// The per-frame cost of thermal measurement on the streaming thread: ten regions (3 boxes, 3
// lines, 4 spots, two of them 3x3 means) read from the 16-bit counts, and one isotherm painted
// over the mapped BGRx frame, at 640x480 and 1280x1024. Beside the thermal mapping itself
// (bench_thermal_map); the goal is at most 1 ms a 640x480 frame for regions and isotherm
// together. "Corrected" runs at emissivity 0.95, where every pixel of a box is corrected before
// its mean is taken; the isotherm's table is built once per change of band, not per frame
// (IsothermTableBuild).

#include "Isotherm.h"
#include "RegionReading.h"
#include "TenRegionScene.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

struct Frame {
    int width;
    int height;
    std::vector<std::uint16_t> counts;
    std::vector<std::uint8_t> bgrx;
    std::vector<MeasurementRegion> regions;

    explicit Frame(const benchmark::State& state)
        : width(static_cast<int>(state.range(0))), height(static_cast<int>(state.range(1))),
          counts(Scene(width, height)), bgrx(static_cast<std::size_t>(width) * height * 4, 0x40),
          regions(TenRegions(width, height))
    {
    }
    CountPlane Plane() const { return PackedPlane(counts.data(), width, height); }
};

// The band above 22.8 °C: about a third of the scene.
const Isotherm kBand{IsothermBand::Above, 295.95, 0};
constexpr std::uint32_t kHighlight = 0xFF00FF00u;

double ReadAll(const Frame& frame, const EmissivityCorrection& correction)
{
    double sink = 0;
    for (const MeasurementRegion& region : frame.regions) {
        const RegionReading reading = ReadRegion(frame.Plane(), region, TemperatureScale::CentiKelvin, correction);
        sink += reading.maximum.value_or(0) + reading.average.value_or(0);
    }
    return sink;
}

void Regions(benchmark::State& state, EmissivityCorrection correction)
{
    const Frame frame(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadAll(frame, correction));
}

void Isotherms(benchmark::State& state)
{
    Frame frame(state);
    const IsothermTable table(kBand, TemperatureScale::CentiKelvin, {});
    for (auto _ : state) {
        PaintIsotherm(frame.bgrx.data(), frame.width * 4, frame.Plane(), table, kHighlight);
        benchmark::DoNotOptimize(frame.bgrx.data());
    }
}

// What the window will add to each frame: ten regions and the isotherm.
void RegionsAndIsotherm(benchmark::State& state, EmissivityCorrection correction)
{
    Frame frame(state);
    const IsothermTable table(kBand, TemperatureScale::CentiKelvin, correction);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAll(frame, correction));
        PaintIsotherm(frame.bgrx.data(), frame.width * 4, frame.Plane(), table, kHighlight);
        benchmark::DoNotOptimize(frame.bgrx.data());
    }
}

void IsothermTableBuild(benchmark::State& state)
{
    const EmissivityCorrection correction{static_cast<double>(state.range(0)) / 100, 293.15};
    for (auto _ : state) {
        const IsothermTable table(kBand, TemperatureScale::CentiKelvin, correction);
        benchmark::DoNotOptimize(table.CountsInBand());
    }
}

void TenRegionsBlackBody(benchmark::State& state) { Regions(state, {}); }
void TenRegionsCorrected(benchmark::State& state) { Regions(state, {0.95, 293.15}); }
void TenRegionsAndIsotherm(benchmark::State& state) { RegionsAndIsotherm(state, {}); }
void TenRegionsAndIsothermCorrected(benchmark::State& state) { RegionsAndIsotherm(state, {0.95, 293.15}); }

BENCHMARK(TenRegionsBlackBody)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(TenRegionsCorrected)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(Isotherms)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(TenRegionsAndIsotherm)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(TenRegionsAndIsothermCorrected)->Args({640, 480})->Args({1280, 1024})->Unit(benchmark::kMicrosecond);
BENCHMARK(IsothermTableBuild)->Arg(100)->Arg(95)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
