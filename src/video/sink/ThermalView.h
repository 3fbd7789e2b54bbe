#pragma once

#include "CountPlane.h"
#include "EmissivityCorrection.h"
#include "ThermalMapping.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// One 16-bit frame as it arrived, rows packed (no padding).
struct RawFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> counts;
    TemperatureScale scale = TemperatureScale::Signal;
    // The emissivity correction in force when the frame was shown (16-bit snapshots record it);
    // none where no one set one.
    std::optional<EmissivityCorrection> correction;

    bool IsEmpty() const { return counts.empty(); }
    std::uint16_t At(int x, int y) const { return counts[static_cast<std::size_t>(y) * width + x]; }
};

// What the video sink's conversion needs from the thermal view and what it leaves for the
// window: the operator's choices (palette, gain mode, the camera's temperature scale), the gain's
// state across frames, the newest 16-bit frame (for the pointer temperature and 16-bit
// snapshots), the range shown and the frame's extremes (for the colour bar and the marks), and
// the count of frames the sink received (for the live figures).
//
// Threading: the choices are atomics, set on the user-interface thread and read on the
// streaming thread. Map and CountFrame run on the streaming thread only (the gain's state is
// theirs). The newest frame is swapped in under frameMutex and read from any thread; once
// shown it is never written again (a frame still held elsewhere is not reused). The annotator is set before the graph runs.
class ThermalView {
public:
    // Draws the colour bar and the marks over a converted BGRx frame, on the streaming thread.
    struct Annotation {
        GainRange range;
        std::optional<FrameExtremes> extremes;
        TemperatureScale scale;
        bool fahrenheit;
        ThermalPalette palette;
    };
    using Annotator = std::function<void(std::uint8_t* bgrx, int width, int height, int stride, const Annotation&)>;

    // What the operator placed on the picture (measurement regions, an isotherm), drawn into the
    // converted frame on the streaming thread, so that it shows wherever the frame goes (the
    // native surface and the view's own painting alike). counts: the 16-bit counts the frame was
    // mapped from and their scale; empty for a frame that carries none (any other format), where
    // what needs counts is shown unavailable. annotation: null then too.
    class Overlay {
    public:
        virtual ~Overlay() = default;
        // Before the colour bar and the marks: what colours the picture itself (the isotherm).
        virtual void PaintUnder(std::uint8_t* bgrx, int stride, const CountPlane& counts, TemperatureScale scale) = 0;
        // Over everything else.
        virtual void PaintOver(std::uint8_t* bgrx, int width, int height, int stride, const CountPlane& counts,
                               const Annotation* annotation) = 0;
    };

    void SetPalette(ThermalPalette value) { palette_.store(value); }
    ThermalPalette Palette() const { return palette_.load(); }
    void SetGainMode(GainMode value) { mode_.store(value); }
    GainMode Mode() const { return mode_.load(); }
    void SetScale(TemperatureScale value) { scale_.store(value); }
    TemperatureScale Scale() const { return scale_.load(); }
    void SetFahrenheit(bool value) { fahrenheit_.store(value); }
    bool Fahrenheit() const { return fahrenheit_.load(); }
    void SetAnnotator(Annotator value) { annotator_ = std::move(value); }
    // Any thread; the next frame is drawn with it (null: none).
    void SetOverlay(std::shared_ptr<Overlay> value);
    std::shared_ptr<Overlay> CurrentOverlay() const;
    // A fixed span of counts instead of the automatic gain's range (none: automatic). Any thread.
    void SetFixedSpan(std::optional<GainRange> value);
    std::optional<GainRange> FixedSpan() const;
    // The correction the operator's readings use, kept with each frame from the next one on.
    void SetCorrection(std::optional<EmissivityCorrection> value);
    // Draws the overlay over a frame converted from a format without counts.
    void PaintWithoutCounts(std::uint8_t* bgrx, int width, int height, int stride) const;

    // Maps a 16-bit frame into BGRx through the gain and the palette, keeps it as the newest
    // frame and draws the annotation. Strides in bytes.
    void Map(const std::uint16_t* in, int width, int height, int inStride, std::uint8_t* out, int outStride);
    // Forgets the gain's history (a new stream).
    void Restart();
    void CountFrame() { framesReceived_.fetch_add(1); }
    std::uint64_t FramesReceived() const { return framesReceived_.load(); }

    // A copy of the newest 16-bit frame (empty before the first, or after Restart).
    RawFrame NewestFrame() const;
    // The newest 16-bit frame itself, shared and never changed again (null before the first, or
    // after Restart). On the streaming thread right after Map: the counts of the frame it mapped.
    std::shared_ptr<const RawFrame> NewestShared() const;
    // The count at a frame pixel of the newest frame, with its scale; none without one.
    std::optional<std::uint16_t> CountAt(int x, int y) const;
    // The size of the newest frame; 0x0 without one.
    std::pair<int, int> FrameSize() const;

private:
    std::atomic<ThermalPalette> palette_{ThermalPalette::WhiteHot};
    std::atomic<GainMode> mode_{GainMode::Linear};
    std::atomic<TemperatureScale> scale_{TemperatureScale::Signal};
    std::atomic<bool> fahrenheit_{false};
    std::atomic<std::uint64_t> framesReceived_{0};
    std::atomic<bool> restart_{false};
    Annotator annotator_;

    // Streaming thread only.
    CountHistogram histogram_;
    std::vector<std::uint32_t> table_;
    std::optional<GainRange> shown_;
    // The frame filled next: the one replaced last, unless someone still holds it.
    std::shared_ptr<RawFrame> spare_;

    mutable std::mutex overlayMutex_;  // guards overlay, fixedSpan and correction
    std::shared_ptr<Overlay> overlay_;
    std::optional<GainRange> fixedSpan_;
    std::optional<EmissivityCorrection> correction_;

    mutable std::mutex frameMutex_;  // guards newest
    std::shared_ptr<RawFrame> newest_;
};
