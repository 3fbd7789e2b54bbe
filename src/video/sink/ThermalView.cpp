#include "ThermalView.h"

#include <cstring>

void ThermalView::Map(const std::uint16_t* in, int width, int height, int inStride, std::uint8_t* out, int outStride)
{
    if (restart.exchange(false))
        shown.reset();
    FillHistogram(histogram, in, width, height, inStride);
    const std::optional<GainRange> fixed = FixedSpan();
    shown = fixed ? *fixed : SmoothRange(shown, PercentileRange(histogram));
    BuildCountTable(table, mode.load(), *shown, histogram, PaletteColours(palette.load()));

    // A frame handed out (a snapshot being taken) stays as it is: a new one is filled instead.
    if (!spare || spare.use_count() > 1)
        spare = std::make_shared<RawFrame>();
    RawFrame& frame = *spare;
    frame.width = width;
    frame.height = height;
    frame.scale = scale.load();
    {
        std::lock_guard lock(overlayMutex);
        frame.correction = correction;
    }
    frame.counts.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(in) +
                                                                 static_cast<std::ptrdiff_t>(y) * inStride);
        auto* target = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * outStride);
        for (int x = 0; x < width; ++x)
            target[x] = table[row[x]];
        std::memcpy(frame.counts.data() + static_cast<std::size_t>(y) * width, row, sizeof(std::uint16_t) * width);
    }
    const std::optional<FrameExtremes> extremes = FindExtremes(frame.counts.data(), width, height, width * 2);
    {
        std::lock_guard lock(frameMutex);
        std::swap(newest, spare);
    }
    const std::shared_ptr<Overlay> drawn = CurrentOverlay();
    const CountPlane counts = PackedPlane(frame.counts.data(), width, height);
    if (drawn)
        drawn->PaintUnder(out, outStride, counts, frame.scale);
    const Annotation annotation{*shown, extremes, frame.scale, fahrenheit.load(), palette.load()};
    if (annotator)
        annotator(out, width, height, outStride, annotation);
    if (drawn)
        drawn->PaintOver(out, width, height, outStride, counts, &annotation);
}

void ThermalView::SetOverlay(std::shared_ptr<Overlay> value)
{
    std::lock_guard lock(overlayMutex);
    overlay = std::move(value);
}

std::shared_ptr<ThermalView::Overlay> ThermalView::CurrentOverlay() const
{
    std::lock_guard lock(overlayMutex);
    return overlay;
}

void ThermalView::SetFixedSpan(std::optional<GainRange> value)
{
    std::lock_guard lock(overlayMutex);
    fixedSpan = value;
}

std::optional<GainRange> ThermalView::FixedSpan() const
{
    std::lock_guard lock(overlayMutex);
    return fixedSpan;
}

void ThermalView::SetCorrection(std::optional<EmissivityCorrection> value)
{
    std::lock_guard lock(overlayMutex);
    correction = value;
}

void ThermalView::PaintWithoutCounts(std::uint8_t* bgrx, int width, int height, int stride) const
{
    if (const std::shared_ptr<Overlay> drawn = CurrentOverlay())
        drawn->PaintOver(bgrx, width, height, stride, CountPlane{}, nullptr);
}

void ThermalView::Restart()
{
    restart.store(true);
    std::lock_guard lock(frameMutex);
    newest.reset();
}

RawFrame ThermalView::NewestFrame() const
{
    std::lock_guard lock(frameMutex);
    return newest ? *newest : RawFrame{};
}

std::shared_ptr<const RawFrame> ThermalView::NewestShared() const
{
    std::lock_guard lock(frameMutex);
    return newest;
}

std::optional<std::uint16_t> ThermalView::CountAt(int x, int y) const
{
    std::lock_guard lock(frameMutex);
    if (!newest || newest->IsEmpty() || x < 0 || y < 0 || x >= newest->width || y >= newest->height)
        return std::nullopt;
    return newest->At(x, y);
}

std::pair<int, int> ThermalView::FrameSize() const
{
    std::lock_guard lock(frameMutex);
    return newest ? std::pair{newest->width, newest->height} : std::pair{0, 0};
}
