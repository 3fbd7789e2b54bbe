#pragma once

#include "Isotherm.h"
#include "MeasurementRegion.h"
#include "RegionReading.h"
#include "ThermalView.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What the operator measures on the picture, as the streaming thread needs it: the regions, which
// one is selected, which have a fired alarm, the global emissivity correction and the isotherm.
struct MeasurementScene {
    std::vector<MeasurementRegion> regions;
    std::string selected;            // the selected region's label; empty: none
    std::vector<std::string> fired;  // labels of regions whose alarm has fired
    EmissivityCorrection correction;
    std::optional<Isotherm> isotherm;
};

// The readings of the newest frame drawn; serial counts frames, so a reader sees when a new one
// came. Without counts (a format other than IR raw) there are no readings.
struct MeasuredFrame {
    std::uint64_t serial = 0;
    bool hasCounts = false;
    TemperatureScale scale = TemperatureScale::Signal;
    bool fahrenheit = false;
    std::optional<GainRange> range;  // the counts the palette spans (the colour bar's)
    int width = 0;                   // the frame's size
    int height = 0;
    std::vector<RegionReading> readings;  // in the order of the scene's regions
};

// Reads the scene's regions on every frame the thermal view maps, from that frame's 16-bit counts
// (ReadRegion, as vexo-ctl measure reads them), and draws regions, labels with their readings,
// the isotherm band (over the picture and on the colour bar) into the converted frame. Being in
// the frame, they show on the native surface and on the view's own painting alike. On a frame
// without counts the regions are drawn grey and marked unavailable; they stay in the scene.
//
// Colours: regions white, the selected one yellow, one with a fired alarm red with "ALARM";
// hottest and coldest pixels of a box or line marked red and blue; the isotherm in
// kIsothermColour.
//
// Threading: SetScene and Latest from any thread (the user-interface thread), under a mutex;
// PaintUnder and PaintOver on the streaming thread. The isotherm's table is built on the
// streaming thread when the band, the scale or the correction changed.
class MeasurementOverlay : public ThermalView::Overlay {
public:
    static constexpr std::uint32_t kIsothermColour = 0xFF39FF14;  // lime: apart from the palettes' hues

    void SetScene(MeasurementScene scene);
    MeasurementScene Scene() const;
    MeasuredFrame Latest() const;

    void PaintUnder(std::uint8_t* bgrx, int stride, const CountPlane& counts, TemperatureScale scale) override;
    void PaintOver(std::uint8_t* bgrx, int width, int height, int stride, const CountPlane& counts,
                   const ThermalView::Annotation* annotation) override;

private:
    // The table for the scene's isotherm in scale; false without an isotherm.
    bool PrepareIsotherm(const MeasurementScene& scene, TemperatureScale scale);

    mutable std::mutex mutex_;  // guards scene_ and latest_
    MeasurementScene scene_;
    MeasuredFrame latest_;

    // Streaming thread only.
    struct TableKey {
        Isotherm isotherm;
        TemperatureScale scale;
        EmissivityCorrection correction;
    };
    std::optional<TableKey> tableKey_;
    IsothermTable table_;
};
