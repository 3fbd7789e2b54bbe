#pragma once

#include "ApplicationFolders.h"
#include "CaptureDevices.h"
#include "IVideoDeviceEvents.h"
#include "IPlayback.h"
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

class DeviceRefresh;
class DevicesMenu;
class DiscoveryWorkers;
class FormatBar;
class FrameServices;
class KeyPreFilter;
class QAction;
class QLabel;
class QMenu;
class QToolBar;
class CDevice;
class QSettings;
class CChildView;
class CVMR_Capture;
class CaptureCommands;
class CaptureFrameRates;
struct CaptureFolders;
class FrameRateControl;
class PlaybackController;
class CameraLink;
class LocalExchangeRunner;
class CameraCommands;
class CameraKeys;
class AdapterNotifications;
class ICameraTexts;
class SessionCameraAccess;
class SessionWorker;

struct MainFrameOptions {
    // Manual entries added after the enumeration pass, the first one then selected.
    std::vector<std::uint32_t> startupCameras;
    // Opens the store that keeps cameras added by address for the next start; none keeps
    // nothing (tests of the bare window leave the user's settings alone).
    std::function<std::unique_ptr<QSettings>()> cameraStore;
    // Start the discovery workers (tests of the bare window may leave them off).
    bool startWorkers = true;
    // Probe and browse the machine's networks (subnet scan, DNS-SD). Tests that run in the
    // machine's own network namespace switch it off: discovery traffic belongs inside test
    // namespaces only.
    bool networkDiscovery = true;
    // Where the local capture devices are listed from (the start-up list, the names of arriving
    // devices, the device a graph opens); the machine's own when empty. Tests list a
    // test-pattern camera here.
    std::function<std::vector<CaptureDeviceEntry>()> captureDevices;
    // Opens the plug and unplug events of capture devices; the machine's udev when empty. A
    // function that returns none leaves the window without them.
    std::function<std::unique_ptr<IVideoDeviceEvents>()> openDeviceEvents;
};

// The program's one top-level window. It stays thin: it builds the menus and bars, routes
// commands by id, and hands the work to the objects it owns (device list and refresh, worker
// threads, camera keys, playback), which reach it back only through small interfaces.
//
// Threading: user-interface thread only, except what the worker threads reach through the
// Devices menu and the frame services, which post to this thread. The camera session's worker
// (sessionWorker_) drives the video object's graph; the window reads only what any thread may
// read of it (see CVMR_Capture).
class CMainFrame : public QMainWindow,
                   public IPlayback,
                   public ICameraKeyHandler,
                   public IToolBarState,
                   public IViewSizer {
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
    // The camera-button mapping; the window's own CameraKeys unless a test puts another here.
    void SetCameraKeyHandler(ICameraKeyHandler* handler) { keyHandler_ = handler; }

    // ICameraKeyHandler: the window's key pre-filter offers every key here first.
    bool HandleCameraKey(const KeyMessage& message) override;

    // IPlayback, served by the playback controller.
    void OnStop() override;
    void PlaySelectedDevice() override;
    void SetStopped(bool stopped) override;
    bool IsStopped() const override;
    void OnPlay();

    // IToolBarState
    void SetButtonState(std::uint32_t commandId, ButtonState state) override;
    ButtonState GetButtonState(std::uint32_t commandId) const override;
    // IViewSizer
    void FitFrameToView(int width, int height) override;

    // Where the "usearea" setting is read from (the application object).
    void SetUseAreaSource(std::function<bool()> useArea) { useArea_ = std::move(useArea); }
    // Where the snapshot and video folders are read from (the application object).
    void SetCaptureFolderSource(std::function<CaptureFolders()> folders);

    // Where Image Description and Text Comments read and write the camera's texts: the camera
    // link unless a test puts another here.
    void SetCameraTexts(ICameraTexts* texts) { cameraTexts_ = texts; }
    // The application's folders and area option, read and written by the Settings dialog.
    void SetSettingsAccess(std::function<ApplicationFolders()> read, std::function<void(const ApplicationFolders&)> write);

    void OnAddDevice();
    void OnSettings();
    void OnImageDescription();
    void OnTextComments();
    void OnFullScreen();
    void OnDeviceListReady();
    void SelectDevice(std::uint32_t menuId);

    CDevice* currentDevice() const;
    // The camera link the window shares with the worker threads.
    CameraLink& link() { return *link_; }

    DeviceRefresh& refresh() { return *refresh_; }
    CameraKeys& cameraKeys() { return *cameraKeys_; }
    CameraCommands& cameraCommands() { return *cameraCommands_; }
    FormatBar* formatBar() const { return formatBar_; }
    QToolBar* toolBar() const { return toolBar_; }
    QMenu* devicesPopup() const { return devicesPopup_; }
    CChildView* view() const { return view_; }
    CVMR_Capture& capture() { return *capture_; }
    PlaybackController& playback() { return *playback_; }
    CaptureCommands& captureCommands() { return *captureCommands_; }
    // The status bar's recording indicator (empty text while nothing records).
    QLabel* recordingIndicator() const { return recordingIndicator_; }
    FrameRateControl& frameRateControl() { return *frameRates_; }
    QAction* Action(std::uint32_t commandId) const;
    DiscoveryWorkers& workers() { return *workers_; }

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
    void InstallCommandHandlers();
    void ConnectFocusButtons();
    void CreatePlayback();
    void CreateCaptureCommands();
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
    // The camera session's requests and the window link's local channel.
    void CreateCameraAccess();
    void UseCaptureDevices(const Options& options);
    void ShutDown();

    // The camera session's worker: the graph and the camera's requests wait there, never here.
    // Made first and stopped first, so that no task outlives what it works on.
    std::unique_ptr<SessionWorker> sessionWorker_;
    std::shared_ptr<FrameServices> frameServices_;
    std::shared_ptr<DevicesMenu> devicesMenu_;
    std::shared_ptr<DeviceRefresh> refresh_;
    std::unique_ptr<DiscoveryWorkers> workers_;
    std::unique_ptr<AdapterNotifications> adapterNotifications_;  // camera adapters plugged in and out
    std::map<std::uint32_t, std::function<void()>> handlers_;
    std::map<std::uint32_t, QAction*> actions_;
    std::function<void()> aboutHandler_;
    std::shared_ptr<LocalExchangeRunner> localExchange_;
    std::shared_ptr<CameraLink> link_;
    std::unique_ptr<SessionCameraAccess> cameraAccess_;
    std::unique_ptr<CameraKeys> cameraKeys_;
    std::unique_ptr<CameraCommands> cameraCommands_;
    ICameraKeyHandler* keyHandler_ = nullptr;
    KeyPreFilter* keyFilter_ = nullptr;

    std::unique_ptr<CVMR_Capture> capture_;
    std::unique_ptr<CaptureFrameRates> captureRates_;
    std::unique_ptr<FrameRateControl> frameRates_;
    std::unique_ptr<PlaybackController> playback_;
    std::unique_ptr<CaptureCommands> captureCommands_;
    std::function<CaptureFolders()> captureFolders_;
    QMenu* viewMenu_ = nullptr;
    class ThermalControls* thermal_ = nullptr;
    QLabel* recordingIndicator_ = nullptr;
    std::function<bool()> useArea_ = [] { return false; };
    ICameraTexts& CameraTexts();
    ICameraTexts* cameraTexts_ = nullptr;
    std::function<ApplicationFolders()> readSettings_;
    std::function<void(const ApplicationFolders&)> writeSettings_;

    CChildView* view_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    FormatBar* formatBar_ = nullptr;
    QMenu* devicesPopup_ = nullptr;
    class CaptureDeviceNotifier* captureNotify_ = nullptr;
    bool shutDown_ = false;
    bool shownBefore_ = false;
};
