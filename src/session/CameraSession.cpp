/*
 * Wires one camera session together and routes the window's events to its parts. The constructor
 * builds in dependency order: camera link and worker-backed access, then the capture object and
 * playback, then the recording commands, which are registered with playback as its stream
 * listener. Callbacks made early look at capture_ only when they run, so they can be created
 * before it exists. Ending takes two guarded steps: playback first prepares to quit, then the
 * worker is stopped and playback finishes.
 */
#include "CameraSession.h"

#include "CVMR_Capture.h"
#include "CameraCommands.h"
#include "CameraKeys.h"
#include "CaptureChannelFacts.h"
#include "CaptureFrameRates.h"
#include "FrameRateControl.h"
#include "IFrameServices.h"
#include "LinkResult.h"
#include "LinkSettings.h"
#include "LocalExchangeRunner.h"
#include "MeasurementBox.h"
#include "PlaybackController.h"
#include "SessionCameraAccess.h"
#include "SessionWorker.h"

#include <optional>

CameraSession::CameraSession(CameraSessionPorts ports, CameraSessionSources sources)
    : ports_(std::move(ports)), sources_(std::move(sources)), worker_(std::make_unique<SessionWorker>("camera-session"))
{
    CreateCameraAccess();
    cameraKeys_ = std::make_unique<CameraKeys>(*cameraAccess_);
    // The capture binds to the frame object itself, not to this session or its ports_ member.
    cameraKeys_->SetFailureListener([&frame = ports_.frame](const std::string& text) { frame.SetStatusText(text); });
    cameraCommands_ = std::make_unique<CameraCommands>(*cameraAccess_);
    CreatePlayback();
    CreateCaptureCommands();
}

CameraSession::~CameraSession()
{
    // Members are destroyed in reverse order, so the worker would go last, after the parts its
    // tasks use; quitting first stops it while they all still exist.
    Quit();
}

void CameraSession::CreateCameraAccess()
{
    // The link's local channel serves a caller on the user-interface thread only (the graph's
    // facts are read there) and makes it wait; the session's own requests go through the worker
    // instead. The link may outlive the session (the scan worker shares it): the runner is held
    // weakly, and the capture object is read only while the runner lives.
    localExchange_ = std::make_shared<LocalExchangeRunner>(ports_.frame);
    link_ = std::make_shared<CameraLink>(
        sources_.currentDevice,
        [this, runner = std::weak_ptr(localExchange_)](std::uint32_t length, std::uint8_t* block) {
            // The runner is checked before uiThread_ is read: that member belongs to the session,
            // which may be gone once the lock fails.
            const auto held = runner.lock();
            if (!held || std::this_thread::get_id() != uiThread_)
                return kLinkGeneralFailure;
            return held->Run(capture_ ? LocalCaptureFactsOf(*capture_) : LocalCaptureFacts{}, length, block);
        });
    cameraAccess_ = std::make_unique<SessionCameraAccess>(SessionCameraAccess::Parts{
        *worker_, ports_.frame, *link_,
        [this] {
            // Without a device source, or before capture_ is made, the matching part of the target
            // keeps its default.
            SessionCameraAccess::Target target;
            if (sources_.holdCurrent)
                target.device = sources_.holdCurrent();
            if (capture_)
                target.local = LocalCaptureFactsOf(*capture_);
            return target;
        },
        [runner = localExchange_](const LocalCaptureFacts& facts, std::uint32_t length, std::uint8_t* block) {
            // The runner is held strongly here, unlike in the link's callback: the access belongs
            // to the session, and the facts come in as an argument.
            return runner->Run(facts, length, block);
        }});
}

void CameraSession::CreatePlayback()
{
    capture_ = std::make_unique<CVMR_Capture>(ports_.frame, static_cast<std::uint16_t>(CurrentLinkSettings().rtspPort));
    if (sources_.captureDevices)
        capture_->SetCaptureDeviceLister(sources_.captureDevices);
    captureRates_ = std::make_unique<CaptureFrameRates>(*capture_, *worker_, ports_.frame);
    frameRates_ = std::make_unique<FrameRateControl>(ports_.formatBar, ports_.frame, *cameraAccess_, *cameraAccess_,
                                                     *captureRates_);
    // Wraps an optional setting so that it is asked anew at each call, and an empty source reads
    // as false instead of throwing std::bad_function_call.
    const auto asked = [](const std::function<bool()>& setting) {
        return [setting] { return setting && setting(); };
    };
    playback_ = std::make_unique<PlaybackController>(PlaybackController::Dependencies{
        *capture_, ports_.view, ports_.formatBar, ports_.toolBar, ports_.frame, *cameraAccess_, *frameRates_,
        ports_.sizer, *worker_, asked(sources_.useArea), asked(sources_.useMulticast),
        [this](std::function<void(std::optional<MeasurementBox>)> answer) {
            // Shared by the two callbacks below: the first fills it, the second hands it on. If
            // nothing was filled in, answer receives an empty optional.
            auto box = std::make_shared<std::optional<MeasurementBox>>();
            cameraAccess_->Read(
                "measurement box",
                [box](ICameraResources& camera) {
                    *box = ReadMeasurementBox([&camera](const std::string& path) { return camera.ReadIntResource(path); });
                },
                [box, answer = std::move(answer)] { answer(*box); });
        }});
}

void CameraSession::CreateCaptureCommands()
{
    std::function<CaptureFolders()> folders = sources_.folders;
    if (!folders)
        folders = [] { return CaptureFolders{}; };  // the desktop's folders
    captureCommands_ = std::make_unique<CaptureCommands>(CaptureCommands::Dependencies{
        *capture_, ports_.view, ports_.formatBar, ports_.toolBar, ports_.frame, *cameraAccess_, *frameRates_, *worker_,
        std::move(folders), ports_.showRecording, &CaptureCommands::LocalTimeNow});
    // Ownership stays with captureCommands_. It is declared after playback_ and so destroyed
    // before it, which is another reason to quit before the members go.
    playback_->SetStreamListener(captureCommands_.get());
}

void CameraSession::OnDeviceSelected()
{
    cameraKeys_->OnDeviceSelected();
    cameraAccess_->OnDeviceSelected();
}

void CameraSession::OnFormatChosen(FormatBox box)
{
    switch (box) {
    case FormatBox::VideoFormat:
        playback_->OnFormatSelected();
        break;
    case FormatBox::FrameRate:
        frameRates_->OnFrameRateSelected();
        break;
    case FormatBox::TemperatureFormat:
        frameRates_->OnTemperatureFormatSelected();
        break;
    }
}

void CameraSession::OnFormatListClosed(FormatBox box)
{
    // The frame-rate list counts here too, although its choice goes to frameRates_ and not to
    // playback.
    if (box != FormatBox::TemperatureFormat)
        playback_->OnComboCloseUp();
}

void CameraSession::OnTick(std::int64_t nowMs)
{
    // Playback goes first: if its stream watch reports a loss during this tick, the recording
    // commands already know of the pause when they look for a recording that ended.
    playback_->OnTick(nowMs);
    captureCommands_->OnTick();
}

void CameraSession::Quit()
{
    // What the worker does is cancelled and the worker joined; the graph is torn down here, its
    // drain bounded.
    BeginQuit();
    FinishQuit();
}

void CameraSession::BeginQuit()
{
    if (quitBegun_)
        return;
    quitBegun_ = true;
    playback_->PrepareQuit();
}

void CameraSession::FinishQuit()
{
    if (quit_)
        return;
    // Atomic, unlike quitBegun_, because this step may run on another thread than the one that
    // began quitting.
    quit_ = true;
    // The worker is stopped before playback finishes, so no task is still working on the graph
    // while it is torn down.
    worker_->Stop();
    playback_->FinishQuit();
}
