#pragma once

#include "LiveFigures.h"
#include "ThermalMapping.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class CChildView;
class CVMR_Capture;
class ICameraResources;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QSettings;
class QStatusBar;

// The operator's side of the thermal view: the palette, gain and temperature-unit commands of
// the View menu (kept in the settings group "thermal"), the status-bar pane with the value under
// the pointer, and the pane with the live stream figures.
//
// The temperature scale is the camera's answer, read from ".tlut.active" and ".tlut.format" when
// playing begins and after the operator chooses a temperature format; until then counts are
// shown as the plain signal.
//
// The scale is read through the resource access, which on the window runs the reads on the
// camera session's worker; the scale changes when the answer comes. A newer read replaces one not
// yet sent; an answer for a camera no longer selected is dropped.
//
// Threading: user-interface thread only. The figures are updated once a second while a graph
// runs.
class ThermalControls : public QObject {
    Q_OBJECT
public:
    static constexpr int kFiguresPeriodMs = 1000;
    static constexpr const char* kGroup = "thermal";

    // resources answer for the current camera; hasCamera tells whether there is one.
    ThermalControls(QObject* parent, QMenu& viewMenu, QStatusBar& bar, CVMR_Capture& capture, CChildView& view,
                    ICameraResources& resources, std::function<bool()> hasCamera);

    // Follows another camera (the wall's focus moved): its capture, view and resources.
    void Retarget(CVMR_Capture& capture, CChildView& view, ICameraResources& resources);
    // Reads the camera's temperature scale again (a new format was written, or playing began).
    void ReadScale();
    // The text of the pointer pane for a point of the view's client area (none: pointer away).
    void ShowPointer(std::optional<QPoint> at);
    // The pane again for the pointer where it is (a new frame under a still pointer).
    void RefreshPointer() { ShowPointer(pointer_); }
    // Once a second: the figures pane, and the scale when a graph began to run.
    void OnTick();

    // The View menu's commands of the thermal view, each with its "commandId"; the window routes
    // their triggers to Choose.
    QList<QAction*> Actions() const;
    // Carries out a command of Actions() (its check state already toggled by the trigger).
    void Choose(std::uint32_t id);

    QLabel* PointerPane() const { return pointerPane_; }
signals:
    // The camera told its scale (playing began, or a temperature format was chosen); not sent
    // without a camera or when the camera did not answer.
    void scaleRead(TemperatureScale scale);

public:
    QLabel* FiguresPane() const { return figuresPane_; }

private:
    void AddCommands(QMenu& viewMenu);
    void Load();
    // Sets the scale; told: the camera answered its table (the format box follows it then).
    void ApplyScale(TemperatureScale scale, bool told);
    void Save() const;

    CVMR_Capture* capture_;
    CChildView* view_;
    ICameraResources* resources_;
    std::function<bool()> hasCamera_;
    QLabel* pointerPane_ = nullptr;
    QLabel* figuresPane_ = nullptr;
    QActionGroup* palettes_ = nullptr;
    QAction* equalised_ = nullptr;
    QAction* fahrenheit_ = nullptr;
    QTimer timer_;
    QElapsedTimer sinceTick_;
    LiveFigures figures_;
    bool wasRunning_ = false;
    std::optional<QPoint> pointer_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for answers that come back later
};
