#pragma once

#include "AlarmCommandRunner.h"
#include "CChildView.h"
#include "MeasurementOverlay.h"
#include "MeasurementSetup.h"
#include "RegionEditor.h"
#include "ShownUnit.h"
#include "TileRegions.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMainWindow;
class QMenu;
class QStatusBar;
class ProfilePlot;
class ThermalView;

// "vexo.measure": each region's reading as it changes (debug), setup loaded and saved (info).
Q_DECLARE_LOGGING_CATEGORY(lcMeasure)

// What measuring needs from the rest of the window.
struct MeasurementHooks {
    std::function<std::string()> cameraIdentity;  // of the current camera; empty: none
    std::function<bool()> localCamera;            // the current camera is a local (USB) one
    std::function<void()> snapshot;               // as File > Snapshot does
    std::function<bool()> recording;              // a recording is running
    std::function<void()> startRecording;
    std::function<void()> stopRecording;
    // True while the camera wall's one span for all tiles holds: the camera's own span waits.
    std::function<bool()> spanOverridden;
};

// The operator's side of measuring on the thermal picture: the View menu's Measure submenu
// (tools Spot / Box / Line / None, the spot's 3x3 mean, Delete Region, the selected region's
// Alarm and Emissivity, the global emissivity, Isotherm, Fixed Span, Line Profile), the editing of
// regions with the mouse on the view (RegionEditor), the dock with the selected line's profile,
// the alarms (AlarmMonitor per region, acting through the hooks, AlarmCommandRunner and AlarmLog)
// and the status-bar panes for fired alarms and an emissivity below 1.
//
// Regions, alarms, the emissivity, the isotherm and the fixed span are kept per camera
// (MeasurementSetup, by CameraIdentity) and loaded again when that camera is current. The picture's
// part (regions, labels, readings, isotherm) is drawn by the MeasurementOverlay the thermal view
// draws into each frame; readings come back from it and are judged here a few times a second.
//
// Alarm decisions: a firing whose recording finds one running starts and extends nothing (logged);
// a firing whose command still runs from the last one does not start it again (logged by the
// runner); a local camera records only when the alarm allows it, since its recording rebuilds the
// graph (the picture stops for a moment): else its firing snapshots and runs the command only.
//
// Lifetime: the thermal view and the view outlive it (the window deletes it first); it takes its
// overlay, span and mouse handler back from them when it goes.
//
// Threading: user-interface thread.
class MeasurementControls : public QObject {
    Q_OBJECT
public:
    static constexpr int kTickMs = 100;

    // overlay: the view's own (a wall tile's); none: one of its own.
    MeasurementControls(QMainWindow& window, QMenu& viewMenu, QStatusBar& bar, ThermalView& thermal,
                        CChildView& view, MeasurementHooks hooks,
                        std::shared_ptr<MeasurementOverlay> overlay = nullptr);
    ~MeasurementControls() override;
    // Measures on another camera's picture (the wall's focus moved) with that view's overlay: the
    // mouse and the span go with it, and what is kept for identity (the camera shown there; empty:
    // the current camera's, at the next tick) is loaded at once, so the overlay, which showed it
    // read only, goes on showing it. The overlay left behind stays on the picture it was on, with
    // the scene as it stood; the caller shows it read only with the setup handed back.
    MeasurementHandBack Retarget(ThermalView& thermal, CChildView& view, std::shared_ptr<MeasurementOverlay> overlay,
                                 const std::string& identity);

    void SetTool(MeasureTool tool);
    MeasureTool Tool() const { return editor_.Tool(); }
    const RegionEditor& Editor() const { return editor_; }
    MeasurementOverlay& Overlay() const { return *overlay_; }
    // The setup in force (what is saved for the current camera).
    MeasurementSetup Setup() const;
    // The identity whose setup is in force; empty: none loaded.
    const std::string& CameraLoaded() const { return identity_; }

    // Changes as the dialogs make them.
    void SetAlarm(const std::string& label, std::optional<AlarmSetup> alarm);
    void SetCorrection(const EmissivityCorrection& correction);
    void SetRegionCorrection(const std::string& label, std::optional<EmissivityCorrection> correction);
    void SetIsotherm(std::optional<Isotherm> isotherm);
    void SetSpan(std::optional<FixedSpan> span);
    bool DeleteSelected();
    bool IsFired(const std::string& label) const;

    // The menu's actions by name ("toolSpot", "deleteRegion", "alarm", ...), for tests.
    QAction* ActionNamed(const QString& name) const;
    QDockWidget* ProfileDock() const { return dock_; }
    ProfilePlot* Profile() const { return plot_; }
    QLabel* AlarmPane() const { return alarmPane_; }

    // Follows the current camera, applies the span, judges the newest readings.
    void OnTick();

private:
    void AddCommands(QMenu& viewMenu);
    QAction* AddAction(QMenu& menu, const QString& text, const char* name, std::function<void()> run);
    bool OnMouse(const CChildView::Mouse& mouse);
    // A press on the colour bar starts dragging the span's nearer end; true when it did.
    bool PressOnBar(QPoint pixel);
    void DragSpan(QPoint pixel);
    // The frame pixel under a point of the view; clamped into the picture when clamp.
    std::optional<QPoint> FramePixel(QPoint at, bool clamp, int* tolerance = nullptr) const;
    void Changed();  // pushes the scene to the overlay and saves
    void PushScene();
    void Save() const;
    void Load(const std::string& identity);
    void Apply(const MeasurementSetup& setup);
    ShownUnit Unit() const;
    void ApplySpan();
    void Judge(const MeasuredFrame& frame);
    void Fire(const std::string& label, const ReadingValue& value, const MeasuredFrame& frame);
    void ShowAlarms();
    void ShowProfile(const MeasuredFrame& frame);
    void LogReadings(const MeasuredFrame& frame);
    void AskAlarmOfSelected();
    void AskCorrectionOfSelected();

    QMainWindow& window_;
    ThermalView* thermal_;
    CChildView* view_;
    MeasurementHooks hooks_;
    std::shared_ptr<MeasurementOverlay> overlay_;
    RegionEditor editor_;
    std::map<std::string, QAction*> actions_;
    QActionGroup* tools_ = nullptr;
    QDockWidget* dock_ = nullptr;
    ProfilePlot* plot_ = nullptr;
    QLabel* alarmPane_ = nullptr;
    QLabel* correctionPane_ = nullptr;
    QTimer timer_;

    std::string identity_;
    EmissivityCorrection correction_;
    std::optional<Isotherm> isotherm_;
    std::optional<FixedSpan> span_;
    struct Alarm {
        AlarmSetup setup;
        std::unique_ptr<AlarmMonitor> monitor;
        std::unique_ptr<AlarmCommandRunner> runner;
        std::string firedValue;
    };
    std::map<std::string, Alarm> alarms_;
    std::uint64_t judgedSerial_ = 0;
    std::map<std::string, std::string> loggedReadings_;
    bool recordingOurs_ = false;
    struct SpanDrag {
        GainRange range;  // the bar's counts when the drag began
        int top = 0;
        int bottom = 0;
        bool high = false;  // the upper end moves
    };
    std::optional<SpanDrag> spanDrag_;  // a recording an alarm started, ended by its timer
};
