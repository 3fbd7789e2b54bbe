#pragma once

#include "MeasurementOverlay.h"
#include "MeasurementSetup.h"

#include <memory>
#include <optional>
#include <string>

class QSettings;
class ThermalView;

// What the editor leaves on a camera's picture when it goes to measure on another one: the
// overlay it drew with, and the camera's setup as it stood (the identity empty: none loaded).
struct MeasurementHandBack {
    std::shared_ptr<MeasurementOverlay> overlay;
    std::string identity;
    MeasurementSetup setup;
};

// One camera view's measurement picture while nobody edits it (a wall tile not focused): the
// camera's kept regions and isotherm drawn with their live readings by the view's own
// MeasurementOverlay, read only (nothing selected, no alarm judged), its emissivity correction
// and fixed span applied. The overlay sits on the thermal view only while there is something to
// draw, so a camera without regions costs its frames nothing. While the view's camera is focused
// the editor (MeasurementControls) holds the same overlay and this object leaves the view alone.
//
// Lifetime: it keeps no pointer to the thermal view (the camera session owns that and may end on
// a thread of its own): every call that reaches the view is given it. The overlay is shared, so
// a view that outlives this object keeps drawing safely.
//
// Threading: user-interface thread; the overlay's scene crosses to the streaming thread under its
// own mutex.
class TileRegions {
public:
    const std::shared_ptr<MeasurementOverlay>& Overlay() const { return overlay_; }
    // The identity whose setup is shown; empty: none.
    const std::string& Identity() const { return identity_; }
    bool Draws() const { return draws_; }
    // Whether the setup of identity is what is shown.
    bool Shows(const std::string& identity) const { return loaded_ && identity == identity_; }

    // Shows setup as the camera identity's, read only, on thermal.
    void Show(ThermalView& thermal, const std::string& identity, const MeasurementSetup& setup);
    // Shows what store keeps for identity unless it is shown already (the camera in the view
    // changed, or nothing was loaded yet).
    void Follow(ThermalView& thermal, const std::string& identity, QSettings& store);
    // The kept fixed span on thermal, unless the wall's one span for all tiles holds (overridden).
    void ApplySpan(ThermalView& thermal, bool overridden) const;

private:
    std::shared_ptr<MeasurementOverlay> overlay_ = std::make_shared<MeasurementOverlay>();
    std::string identity_;
    bool loaded_ = false;
    bool draws_ = false;
    std::optional<FixedSpan> span_;
};
