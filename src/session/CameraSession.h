#pragma once

#include "CaptureCommands.h"
#include "CaptureDevices.h"
#include "CameraLink.h"
#include "IFormatBar.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CDevice;
class CVMR_Capture;
class CameraCommands;
class CameraKeys;
class CaptureFrameRates;
class FrameRateControl;
class IFrameServices;
class IToolBarState;
class IVideoView;
class IViewSizer;
class LocalExchangeRunner;
class PlaybackController;
class SessionCameraAccess;
class SessionWorker;

// The window's side of one camera session: the ports it speaks through. The window (or a test's
// fakes) outlives the session.
struct CameraSessionPorts {
    IFrameServices& frame;
    IFormatBar& formatBar;
    IToolBarState& toolBar;
    IViewSizer& sizer;
    IVideoView* view = nullptr;  // none: no picture is shown
    // What the recording pane shows (empty: not recording) and its tool tip (the file).
    std::function<void(const std::string& text, const std::string& toolTip)> showRecording;
};

// What the session reads of the program around it, each time it needs it.
struct CameraSessionSources {
    // The device current now. Called from any thread (the camera link is shared with the scan
    // worker) and possibly after the session is gone: it must hold what it reads weakly.
    CameraLink::CurrentDeviceSource currentDevice;
    // A shared hold of the device current now, or none (user-interface thread).
    std::function<std::shared_ptr<CDevice>()> holdCurrent;
    std::function<bool()> useArea;       // the application's "usearea" setting
    std::function<bool()> useMulticast;  // the Settings dialog's choice
    std::function<CaptureFolders()> folders;
    // The capture devices a graph opens; the machine's own when empty.
    std::function<std::vector<CaptureDeviceEntry>()> captureDevices;
};

// One shown camera: its worker thread, its camera link and the requests done on the worker
// (SessionCameraAccess), its keys and commands, its capture object and graph (PlaybackController
// with the frame rates), its recordings and snapshots (CaptureCommands). It knows no widget: it
// reaches the window only through its ports, and the window routes commands and the format bar's
// choices to it.
//
// Quitting (Quit, or the destructor) cancels a build in flight, stops the worker (every blocking
// wait there gives up within SessionWorker::kStopBoundMs) and tears the graph down here with any
// recording's drain bounded, so that a session ends within two seconds whatever its camera does.
//
// Threading: user-interface thread only; the worker runs what the parts post to it, and the camera
// link may be used from the scan worker too (see link()).
class CameraSession {
public:
    CameraSession(CameraSessionPorts ports, CameraSessionSources sources);
    ~CameraSession();
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    // A new camera was selected: reads asked for the one before are dropped, held keys forgotten.
    void OnDeviceSelected();
    // The operator chose an entry of a format box, or closed a box's list.
    void OnFormatChosen(FormatBox box);
    void OnFormatListClosed(FormatBox box);
    // Every half second, with a steady clock's milliseconds: the stream watch and the recording.
    void OnTick(std::int64_t nowMs);
    // Ends the session's work (see above). Safe to call more than once.
    void Quit();
    // Quit in two steps, for a session that ends while the program goes on (a wall tile
    // removed): BeginQuit on the user-interface thread cancels what is in flight; FinishQuit,
    // which may wait for the camera up to the worker's bound, may then run on a thread of its
    // own, as long as nothing else uses the session meanwhile.
    void BeginQuit();
    void FinishQuit();

    // The camera link: its current device, telnet channel and local channel. Shared, as the scan
    // worker reads products through it; its local channel serves the user-interface thread only.
    CameraLink& link() { return *link_; }
    std::shared_ptr<CameraLink> sharedLink() const { return link_; }
    SessionCameraAccess& cameraAccess() { return *cameraAccess_; }
    CameraKeys& cameraKeys() { return *cameraKeys_; }
    CameraCommands& cameraCommands() { return *cameraCommands_; }
    CVMR_Capture& capture() { return *capture_; }
    FrameRateControl& frameRateControl() { return *frameRates_; }
    PlaybackController& playback() { return *playback_; }
    CaptureCommands& captureCommands() { return *captureCommands_; }
    SessionWorker& worker() { return *worker_; }

private:
    void CreateCameraAccess();
    void CreatePlayback();
    void CreateCaptureCommands();

    CameraSessionPorts ports_;
    CameraSessionSources sources_;
    std::thread::id uiThread_ = std::this_thread::get_id();
    bool quitBegun_ = false;
    std::atomic<bool> quit_{false};

    // Made first and stopped first, so that no task outlives what it works on.
    std::unique_ptr<SessionWorker> worker_;
    std::shared_ptr<LocalExchangeRunner> localExchange_;
    std::shared_ptr<CameraLink> link_;
    std::unique_ptr<SessionCameraAccess> cameraAccess_;
    std::unique_ptr<CameraKeys> cameraKeys_;
    std::unique_ptr<CameraCommands> cameraCommands_;
    std::unique_ptr<CVMR_Capture> capture_;
    std::unique_ptr<CaptureFrameRates> captureRates_;
    std::unique_ptr<FrameRateControl> frameRates_;
    std::unique_ptr<PlaybackController> playback_;
    std::unique_ptr<CaptureCommands> captureCommands_;
};
