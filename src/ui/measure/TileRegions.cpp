/*
 * Puts one camera's kept regions, isotherm, correction and fixed span on a thermal view. Follow
 * loads the setup when another identity is in the view, Show hands it to the overlay and the view,
 * and ApplySpan sends the span that Show kept.
 */
#include "TileRegions.h"

#include "ThermalView.h"

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcMeasure)

void TileRegions::Show(ThermalView& thermal, const std::string& identity, const MeasurementSetup& setup)
{
    identity_ = identity;
    loaded_ = true;
    // Kept in its stored form, since SpanCounts needs the view's scale at the time ApplySpan runs.
    span_ = setup.span;
    MeasurementScene scene;
    scene.regions = setup.regions;
    scene.correction = setup.correction;
    scene.isotherm = setup.isotherm;
    draws_ = !scene.regions.empty() || scene.isotherm.has_value();
    overlay_->SetScene(std::move(scene));
    thermal.SetCorrection(setup.correction);
    // Set after the scene, so that the first frame drawn with it already has this camera's.
    thermal.SetOverlay(draws_ ? overlay_ : nullptr);
}

void TileRegions::Follow(ThermalView& thermal, const std::string& identity, QSettings& store)
{
    if (Shows(identity))
        return;
    // An empty identity shows an empty setup, which clears the regions of the camera before.
    Show(thermal, identity, identity.empty() ? MeasurementSetup{} : LoadSetup(store, identity));
    if (!identity.empty())
        qCInfo(lcMeasure).noquote() << "setup of camera" << QString::fromStdString(identity) << "shown read only:"
                                    << overlay_->Scene().regions.size() << "regions";
}

void TileRegions::ApplySpan(ThermalView& thermal, bool overridden) const
{
    if (!loaded_ || overridden)
        return;
    thermal.SetFixedSpan(span_ ? SpanCounts(*span_, thermal.Scale()) : std::nullopt);
}
