#pragma once

#include "ApplicationFolders.h"
#include "PlayerSession.h"
#include "IToolBarState.h"
#include "IViewSizer.h"
#include "KeyMessage.h"

#include <QMainWindow>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <QStringList>
#include <memory>
#include <vector>

class DevicesMenu;
class FormatBar;
class FrameServices;
class ICameraTexts;
class KeyPreFilter;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class CChildView;
class CDevice;
class CameraWall;
struct SavedWall;
class MeasurementControls;
class RecordingTools;
class ReplayControls;
class ThermalControls;
class ToolBarButtons;
class ViewSizer;

using MainFrameOptions = PlayerSessionOptions;

// The program's one top-level window. It stays thin: it builds the menus and bars, routes
// commands by id, and hands the work to the player session it owns (PlayerSession: device list,
// discovery, hot-plug, and the camera session with its link, worker, keys, playback and
// recording), which reaches it back only through the ports the window adapts (FrameServices,
// DevicesMenu, FormatBar, ToolBarButtons, ViewSizer).
//
// Threading: user-interface thread only, except what the worker threads reach through the
// Devices menu and the frame services, which post to this thread.
class CMainFrame : public QMainWindow, public ICameraKeyHandler {
    Q_OBJECT
public:
    static constexpr int kViewId = 59648;
    static constexpr int kToolBarId = 59392;
    static constexpr int kReBarId = 59396;
    static constexpr int kStatusBarId = 59393;
    static constexpr int kDefaultViewWidth = 640;
    static constexpr int kDefaultViewHeight = 480;

    using Options = MainFrameOptions;

    explicit CMainFrame(Options options = {});
    ~CMainFrame() override;

    // Runs the handler of a command id, as a menu, tool-bar button or accelerator would.
    // False when no handler serves the id.
    bool OnCmdMsg(std::uint32_t commandId);
    bool IsCommandServed(std::uint32_t commandId) const;
    // Enables the menu entries and tool-bar buttons whose command has a handler, disables the rest.
    void UpdateCommandStates();

    // The About command belongs to the application object, which installs it here.
    void SetAboutHandler(std::function<void()> handler);
    // The camera-button mapping; the session's CameraKeys unless a test puts another here.
    void SetCameraKeyHandler(ICameraKeyHandler* handler) { keyHandler_ = handler; }

    // ICameraKeyHandler: the window's key pre-filter offers every key here first.
    bool HandleCameraKey(const KeyMessage& message) override;

    // Where the "usearea" setting is read from (the application object).
    void SetUseAreaSource(std::function<bool()> useArea) { useArea_ = std::move(useArea); }
    // Where the snapshot and video folders are read from (the application object).
    void SetCaptureFolderSource(std::function<CaptureFolders()> folders);

    // Where Image Description and Text Comments read and write the camera's texts: the camera
    // session unless a test puts another here.
    void SetCameraTexts(ICameraTexts* texts) { cameraTexts_ = texts; }
    // The application's folders and area option, read and written by the Settings dialog.
    void SetSettingsAccess(std::function<ApplicationFolders()> read, std::function<void(const ApplicationFolders&)> write);

    void OnAddDevice();
    void OnSettings();
    void OnImageDescription();
    void OnTextComments();
    void OnFullScreen();

    // The camera session: its link, keys, capture object, playback and recording.
    CameraSession& session() { return player_->camera(); }
    PlayerSession& player() { return *player_; }
    DeviceRefresh& refresh() { return player_->refresh(); }
    // The ports the session speaks through to the tool bar and the window's size.
    IToolBarState& toolBarState();
    IViewSizer& viewSizer();
    FormatBar* formatBar() const { return formatBar_; }
    QToolBar* toolBar() const { return toolBar_; }
    QMenu* devicesPopup() const { return devicesPopup_; }
    CChildView* view() const { return view_; }
    // The status bar's recording indicator (empty text while nothing records).
    QLabel* recordingIndicator() const { return recordingIndicator_; }
    // Measuring on the thermal picture: regions, alarms, isotherm, emissivity, span.
    MeasurementControls* measurement() const { return measurement_; }
    // Replaying a recording in the view: its bar and the replay.
    ReplayControls* replay() const { return replay_; }
    // Export and the regions' statistics over the recording shown.
    RecordingTools* recordingTools() const { return recordingTools_; }
    ThermalControls* thermalControls() const { return thermal_; }
    // Shows a recording in the view instead of a camera (File > Open Recording...).
    void OpenRecording(const QString& path);
    // The camera wall: several cameras at once (View > Wall, F8).
    CameraWall* wall() const { return wall_; }
    // At start: the wall kept from the last run or given on the command line.
    void StartWall(const SavedWall& wall);
    // The commands that act on a camera, off while a recording is shown.
    static bool IsCameraCommand(std::uint32_t commandId);
    QAction* Action(std::uint32_t commandId) const;
    DiscoveryWorkers& workers() { return player_->workers(); }

    bool useMulticast = false;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateView();
    void CreateMenus();
    void AddScanAgainCommand();
    void CreateToolBar();
    void CreateFormatBar();
    void CreateStatusBar();
    void CreateSession(Options options);
    void CreateThermalControls();
    void CreateMeasurementControls();
    void CreateReplayControls();
    void CreateWallCommands();
    void InstallWallHandlers();
    // How a view paints without its own window: the recording shown, else its session's video.
    void SetViewPainter(CChildView& view);
    // The wall's focus moved: the view, sizer, thermal controls, measuring and replay follow it.
    void OnWallFocusMoved();
    void LeaveWallForRecording();
    void EnableCameraCommands(bool enabled);
    void InstallCommandHandlers();
    void ConnectFocusButtons();
    // Every half second: the stream watch and the recording indicator.
    void StartPlaybackTicks();
    void ConnectFormatBar();
    QAction* AddCommand(QMenu* menu, std::uint32_t commandId, const QString& text);
    void OnDevicesPopupAboutToShow();
    // The last step after the current device went: the format boxes disabled (and logged).
    void OnCurrentDeviceRemoved(bool playbackStopped);
    // The dialogs once the camera's texts have come (device: the camera they were read from).
    // The window answers meanwhile; a second texts command given while the first one's read is
    // under way opens its own dialog when its own answer comes, after the first.
    void ShowImageDescription(CDevice* device, const QString& shown);
    void ShowTextComments(CDevice* device, const QStringList& shownLabels, const QStringList& shownValues);
    CDevice* CurrentCamera() const;

    std::shared_ptr<FrameServices> frameServices_;
    std::shared_ptr<DevicesMenu> devicesMenu_;
    std::map<std::uint32_t, std::function<void()>> handlers_;
    std::map<std::uint32_t, QAction*> actions_;
    std::function<void()> aboutHandler_;
    std::unique_ptr<ToolBarButtons> toolBarButtons_;
    std::unique_ptr<ViewSizer> sizer_;
    std::function<CaptureFolders()> captureFolders_ = [] { return CaptureFolders{}; };  // the desktop's
    std::function<bool()> useArea_ = [] { return false; };
    // Made after the ports above and gone before them.
    std::unique_ptr<PlayerSession> player_;
    ICameraKeyHandler* keyHandler_ = nullptr;
    KeyPreFilter* keyFilter_ = nullptr;
    QMenu* viewMenu_ = nullptr;
    ThermalControls* thermal_ = nullptr;
    MeasurementControls* measurement_ = nullptr;
    ReplayControls* replay_ = nullptr;
    RecordingTools* recordingTools_ = nullptr;
    QMenu* fileMenu_ = nullptr;
    QLabel* recordingIndicator_ = nullptr;
    ICameraTexts& CameraTexts();
    ICameraTexts* cameraTexts_ = nullptr;
    std::function<ApplicationFolders()> readSettings_;
    std::function<void(const ApplicationFolders&)> writeSettings_;

    CChildView* view_ = nullptr;  // the single view's, or the wall's focused tile's
    CameraWall* wall_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    FormatBar* formatBar_ = nullptr;
    QMenu* devicesPopup_ = nullptr;
    bool shownBefore_ = false;
};
