/*
 * Turns a 16-bit frame into a BGRx picture and keeps its counts for other threads to read. Map
 * does the work in order: settle the count range, build the colour table from it, convert and copy
 * the rows in one pass, publish the copy, then draw on the picture. What the setters store under
 * overlayMutex_ reaches Map as copies, so painting runs outside that lock. The readers at the end
 * go through newest_ under frameMutex_.
 */
#include "ThermalView.h"

#include <cstring>

void ThermalView::Map(const std::uint16_t* in, int width, int height, int inStride, std::uint8_t* out, int outStride)
{
    // Without a previous range, SmoothRange starts from this frame's own range instead of easing
    // over from the old stream.
    if (restart_.exchange(false))
        shown_.reset();
    FillHistogram(histogram_, in, width, height, inStride);
    const std::optional<GainRange> fixed = FixedSpan();
    // A fixed span also lands in shown_, so once it is lifted the automatic range eases away from
    // it instead of jumping.
    shown_ = fixed ? *fixed : SmoothRange(shown_, PercentileRange(histogram_));
    BuildCountTable(table_, mode_.load(), *shown_, histogram_, PaletteColours(palette_.load()));

    // A frame handed out (a snapshot being taken) stays as it is: a new one is filled instead.
    if (!spare_ || spare_.use_count() > 1)
        spare_ = std::make_shared<RawFrame>();
    RawFrame& frame = *spare_;
    frame.width = width;
    frame.height = height;
    frame.scale = scale_.load();
    {
        std::lock_guard lock(overlayMutex_);
        frame.correction = correction_;
    }
    frame.counts.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(reinterpret_cast<const std::uint8_t*>(in) +
                                                                 static_cast<std::ptrdiff_t>(y) * inStride);
        auto* target = reinterpret_cast<std::uint32_t*>(out + static_cast<std::ptrdiff_t>(y) * outStride);
        for (int x = 0; x < width; ++x)
            target[x] = table_[row[x]];
        std::memcpy(frame.counts.data() + static_cast<std::size_t>(y) * width, row, sizeof(std::uint16_t) * width);
    }
    const std::optional<FrameExtremes> extremes = FindExtremes(frame.counts.data(), width, height, width * 2);
    {
        std::lock_guard lock(frameMutex_);
        // The previous newest frame comes back as spare_, so two buffers alternate while no reader
        // holds one. After Restart the swap returns null and the next Map allocates.
        std::swap(newest_, spare_);
    }
    // One copy serves both paint calls: a SetOverlay in between can neither mix two overlays in a
    // picture nor destroy the one in use.
    const std::shared_ptr<Overlay> drawn = CurrentOverlay();
    const CountPlane counts = PackedPlane(frame.counts.data(), width, height);
    if (drawn)
        drawn->PaintUnder(out, outStride, counts, frame.scale);
    const Annotation annotation{*shown_, extremes, frame.scale, fahrenheit_.load(), palette_.load()};
    if (annotator_)
        annotator_(out, width, height, outStride, annotation);
    if (drawn)
        drawn->PaintOver(out, width, height, outStride, counts, &annotation);
}

void ThermalView::SetOverlay(std::shared_ptr<Overlay> value)
{
    std::lock_guard lock(overlayMutex_);
    overlay_ = std::move(value);
}

std::shared_ptr<ThermalView::Overlay> ThermalView::CurrentOverlay() const
{
    std::lock_guard lock(overlayMutex_);
    return overlay_;
}

void ThermalView::SetFixedSpan(std::optional<GainRange> value)
{
    std::lock_guard lock(overlayMutex_);
    fixedSpan_ = value;
}

std::optional<GainRange> ThermalView::FixedSpan() const
{
    std::lock_guard lock(overlayMutex_);
    return fixedSpan_;
}

void ThermalView::SetCorrection(std::optional<EmissivityCorrection> value)
{
    std::lock_guard lock(overlayMutex_);
    correction_ = value;
}

void ThermalView::PaintWithoutCounts(std::uint8_t* bgrx, int width, int height, int stride) const
{
    if (const std::shared_ptr<Overlay> drawn = CurrentOverlay())
        drawn->PaintOver(bgrx, width, height, stride, CountPlane{}, nullptr);
}

void ThermalView::Restart()
{
    // shown_ belongs to the streaming thread, so only a flag is set here and Map does the reset.
    restart_.store(true);
    std::lock_guard lock(frameMutex_);
    newest_.reset();
}

RawFrame ThermalView::NewestFrame() const
{
    std::lock_guard lock(frameMutex_);
    return newest_ ? *newest_ : RawFrame{};
}

std::shared_ptr<const RawFrame> ThermalView::NewestShared() const
{
    std::lock_guard lock(frameMutex_);
    return newest_;
}

std::optional<std::uint16_t> ThermalView::CountAt(int x, int y) const
{
    // One lock spans the bounds check and the read, so both concern the same frame.
    std::lock_guard lock(frameMutex_);
    if (!newest_ || newest_->IsEmpty() || x < 0 || y < 0 || x >= newest_->width || y >= newest_->height)
        return std::nullopt;
    return newest_->At(x, y);
}

std::pair<int, int> ThermalView::FrameSize() const
{
    std::lock_guard lock(frameMutex_);
    return newest_ ? std::pair{newest_->width, newest_->height} : std::pair{0, 0};
}
