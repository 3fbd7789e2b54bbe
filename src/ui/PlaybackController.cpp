#include "PlaybackController.h"

#include "CDevice.h"
#include "CNetworkStreamSource.h"
#include "CVMR_Capture.h"
#include "CommandIds.h"
#include "FrameRateControl.h"
#include "ICameraWriter.h"
#include "IFormatBar.h"
#include "IFrameServices.h"
#include "IToolBarState.h"
#include "IViewSizer.h"

#include <arpa/inet.h>

#include <chrono>

namespace {

constexpr const char* kSupervisorPath = ".appl.supv.exec";
constexpr const char* kBeginLocalStream = "bt -b";
constexpr std::int64_t kProbeTimeoutUs = 2'000'000;

std::string Seconds(std::int64_t ms)
{
    return std::to_string((ms + 500) / 1000) + " s";
}

}  // namespace

PlaybackController::PlaybackController(Dependencies dependencies) : d_(std::move(dependencies))
{
    d_.capture.SetGraphEventHandler([this](const GraphEvent& event) { OnGraphEvent(event); });
    d_.capture.SetVideoSizeHandler([this] { OnVideoSize(); });
}

PlaybackController::~PlaybackController()
{
    d_.capture.SetGraphEventHandler({});
    d_.capture.SetVideoSizeHandler({});
    alive_.reset();
    if (probe_.joinable())
        probe_.join();
}

std::int64_t PlaybackController::Now()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::pair<int, int> PlaybackController::ScaleForView(int videoWidth, int videoHeight)
{
    const int factor = videoWidth <= 160 ? 4 : videoWidth <= 320 ? 2 : 1;
    return {videoWidth * factor, videoHeight * factor};
}

void PlaybackController::FitWindowToVideo()
{
    const auto [width, height] = ScaleForView(d_.capture.videoWidth, d_.capture.videoHeight);
    d_.sizer.FitFrameToView(width, height);
}

void PlaybackController::StopRunningGraph()
{
    if (d_.capture.state() == CVMR_Capture::Paused || d_.capture.state() == CVMR_Capture::Running)
        d_.capture.StopGraph();
}

void PlaybackController::PlaySelectedDevice()
{
    const CDevice* device = d_.camera.currentDevice();
    if (device == nullptr)
        return;
    if (device->isLocal)
        PlayLocal(*device);
    else
        PlayNetwork(*device);
}

void PlaybackController::BeginBuild(std::int32_t formatIndex)
{
    // The graph that was watched goes now; tries of a lost stream must not start a build of
    // their own while this one runs (its message boxes let the window's timers run).
    watch_.Idle();
    box_.reset();
    requestedFormat_ = formatIndex;
    startFailed_ = false;
}

void PlaybackController::PlayLocal(const CDevice& device)
{
    BeginBuild(-1);
    d_.toolBar.SetButtonState(CommandId::StartCapture, ButtonState::Enabled);
    d_.toolBar.SetButtonState(CommandId::StopCapture, ButtonState::Hidden);
    StopRunningGraph();
    d_.capture.BuildPreviewGraph(device.devicePath, d_.view, -1);
    d_.camera.SetStringResource(kSupervisorPath, kBeginLocalStream);
    RefillFormatBox();
    d_.frameRates.FillFrameRateBox();
    FitWindowToVideo();
    WatchIfRunning();
}

void PlaybackController::PlayNetwork(const CDevice& device)
{
    BeginBuild(-1);
    // Network cameras record their stream as it arrives.
    d_.toolBar.SetButtonState(CommandId::StartCapture, ButtonState::Enabled);
    d_.toolBar.SetButtonState(CommandId::StopCapture, ButtonState::Hidden);
    StopRunningGraph();
    // A failed build has shown its own message; the bar and the sizes follow what it left.
    d_.capture.BuildNetworkGraph(device.address, d_.view, d_.useMulticast(), -1);
    RefillFormatBox();
    d_.frameRates.FillFrameRateBox();
    ApplyOverlayIfWanted();
    FitWindowToVideo();
    WatchIfRunning();
}

void PlaybackController::ApplyOverlayIfWanted()
{
    if (!d_.useArea())
        return;
    d_.readMeasurementBox([this, alive = std::weak_ptr<int>(alive_)](std::optional<MeasurementBox> box) {
        if (alive.expired())
            return;
        box_ = box;
        if (box_)
            d_.capture.ShowAreaOverlay(d_.view, *box_);
    });
}

void PlaybackController::ReapplyOverlay()
{
    // The box belongs to the network camera it was read from; a local camera never shows it.
    const CDevice* device = d_.camera.currentDevice();
    if (box_ && device != nullptr && !device->isLocal)
        d_.capture.ShowAreaOverlay(d_.view, *box_);
}

void PlaybackController::RefillFormatBox()
{
    d_.formatBar.EnableBox(FormatBox::VideoFormat, true);
    d_.formatBar.ClearBox(FormatBox::VideoFormat);
    int selection = -1;
    for (std::size_t i = 0; i < d_.capture.formatNames.size(); ++i) {
        if (d_.capture.formatNames[i].empty())
            continue;  // entry positions and capability indices part here: the item data keeps the index
        d_.formatBar.AddItem(FormatBox::VideoFormat, d_.capture.formatNames[i], static_cast<int>(i));
        if (static_cast<std::int32_t>(i) == d_.capture.selectedFormat)
            selection = d_.formatBar.ItemCount(FormatBox::VideoFormat) - 1;
    }
    d_.formatBar.SelectIndex(FormatBox::VideoFormat, selection);
}

void PlaybackController::OnPlay()
{
    // A camera that does not play (it failed to start, or its stream was lost) is played again
    // at once, as after Stop.
    if (d_.camera.currentDevice() == nullptr || (!stopped_ && !watch_.IsLost()))
        return;
    PlaySelectedDevice();
    stopped_ = false;
}

void PlaybackController::OnStop()
{
    stopped_ = true;
    watch_.Idle();
    // A recording's file is completed while the graph still runs; the pause below would hold
    // its end back from the writer.
    d_.capture.DrainRecording();
    if (d_.camera.currentDevice() == nullptr) {
        // The current record may have gone while its video played on (a DNS-SD goodbye): Stop
        // still ends that video.
        StopRunningGraph();
        d_.capture.TearDown();
        return;
    }
    d_.capture.TogglePause();
    StopRunningGraph();
    d_.capture.TearDown();
}

void PlaybackController::StopAfterRemoval()
{
    stopped_ = true;
    watch_.Idle();
    StopRunningGraph();
    d_.capture.TearDown();
}

void PlaybackController::OnFormatSelected()
{
    IFormatBar& bar = d_.formatBar;
    const int entry = bar.SelectedIndex(FormatBox::VideoFormat);
    if (entry < 0)
        return;
    const int index = bar.ItemData(FormatBox::VideoFormat, entry);
    const std::string name = bar.ItemText(FormatBox::VideoFormat, entry);
    bar.EnableBox(FormatBox::TemperatureFormat, name.find("IR") != std::string::npos);
    d_.frame.FocusMainWindow();

    const CDevice* device = d_.camera.currentDevice();
    if (device == nullptr)
        return;
    BeginBuild(index);
    if (device->isLocal) {
        d_.capture.BuildPreviewGraph(device->devicePath, d_.view, index);
        FitWindowToVideo();
    } else {
        d_.capture.BuildNetworkGraph(device->address, d_.view, d_.useMulticast(), index);
        ApplyOverlayIfWanted();
        FitWindowToVideo();
    }
    d_.frameRates.FillFrameRateBox();
    WatchIfRunning();
}

void PlaybackController::OnComboCloseUp()
{
    d_.frame.FocusMainWindow();
}

void PlaybackController::WatchIfRunning()
{
    if (d_.capture.state() == CVMR_Capture::Running) {
        watch_.Playing(Now(), d_.capture.GetFrameRate());
        if (saidNoPicture_)
            SayResumed();
        return;
    }
    if (d_.camera.currentDevice() == nullptr) {
        watch_.Idle();
        return;
    }
    // The build said why in its message box; the camera is tried again as a lost stream is.
    watch_.StartFailed(Now());
    startFailed_ = true;
    SayNoPicture("No picture: " + FailureReason() + "; trying the camera again");
}

void PlaybackController::SayNoPicture(const std::string& text)
{
    saidNoPicture_ = true;
    d_.frame.SetStatusText(text);
}

void PlaybackController::SayResumed()
{
    saidNoPicture_ = false;
    d_.frame.SetStatusText("Stream resumed");
}

void PlaybackController::OnGraphEvent(const GraphEvent& event)
{
    switch (event.kind) {
    case GraphEvent::Kind::Error:
        d_.frame.SetStatusText("Video error: " + event.text);
        watch_.Ended();
        break;
    case GraphEvent::Kind::Warning:
        d_.frame.SetStatusText("Video warning: " + event.text);
        break;
    case GraphEvent::Kind::EndOfStream:
        watch_.Ended();
        break;
    }
    if (listener_)
        listener_->OnGraphEvent(event);
}

void PlaybackController::OnVideoSize()
{
    // The first frame tells the size the guess before it may have missed: the overlay and the
    // window follow the frames.
    ReapplyOverlay();
    FitWindowToVideo();
}

void PlaybackController::OnTick(std::int64_t nowMs)
{
    if (d_.capture.state() == CVMR_Capture::Paused)
        return;
    switch (watch_.Tick(nowMs, d_.capture.FramesArrived())) {
    case StreamWatch::Action::None:
        return;
    case StreamWatch::Action::ReportLost: {
        const std::string& cause = d_.capture.LastGraphError();  // the graph's error, when one ended it
        SayNoPicture("Stream lost: " + (cause.empty() ? "no picture for " + Seconds(watch_.SilenceMs()) : cause) +
                     "; trying the camera again");
        if (listener_)
            listener_->OnStreamLost();
        return;
    }
    case StreamWatch::Action::Retry:
        TryAgain(nowMs);
        return;
    }
}

void PlaybackController::TryAgain(std::int64_t nowMs)
{
    const CDevice* device = d_.camera.currentDevice();
    if (device == nullptr || stopped_) {
        watch_.Idle();
        return;
    }
    if (probing_)
        return;
    if (!device->isLocal) {
        AskCameraThenRebuild(device->address);
        return;
    }
    if (RebuildQuietly())
        return;
    ReportStillLost(nowMs);
}

void PlaybackController::AskCameraThenRebuild(const std::string& address)
{
    if (probe_.joinable())
        probe_.join();
    probing_ = true;
    const std::string url = RtspUrlFor(inet_addr(address.c_str()), d_.capture.RtspPort());
    std::weak_ptr<int> alive = alive_;
    IFrameServices* frame = &d_.frame;
    probe_ = std::thread([this, alive, frame, url, address] {
        std::string description;
        const bool answered = Succeeded(DescribeRtspSource(url, kProbeTimeoutUs, description));
        if (alive.expired())
            return;
        frame->PostToUiThread([this, alive, address, answered] {
            if (!alive.expired())
                OnCameraAnswer(address, answered);
        });
    });
}

void PlaybackController::OnCameraAnswer(const std::string& address, bool answered)
{
    probing_ = false;
    const CDevice* device = d_.camera.currentDevice();
    if (!watch_.IsLost() || device == nullptr || device->address != address || stopped_)
        return;
    if (answered && RebuildQuietly())
        return;
    ReportStillLost(Now());
}

bool PlaybackController::RebuildQuietly()
{
    const CDevice* device = d_.camera.currentDevice();
    d_.capture.SetMessagesQuiet(true);
    if (device->isLocal)
        d_.capture.BuildPreviewGraph(device->devicePath, d_.view, requestedFormat_);
    else
        d_.capture.BuildNetworkGraph(device->address, d_.view, d_.useMulticast(), requestedFormat_);
    d_.capture.SetMessagesQuiet(false);
    if (d_.capture.state() != CVMR_Capture::Running)
        return false;
    if (startFailed_)
        CompleteStart(*device);
    else
        ReapplyOverlay();
    watch_.Playing(Now(), d_.capture.GetFrameRate());
    SayResumed();
    if (listener_)
        listener_->OnStreamResumed();
    return true;
}

void PlaybackController::ReportStillLost(std::int64_t nowMs)
{
    watch_.RetryFailed(nowMs);
    SayNoPicture("Stream lost: " + FailureReason() + "; trying the camera again");
}

void PlaybackController::CompleteStart(const CDevice& device)
{
    // The build that failed left the bars and the box of a camera that did not answer: they
    // follow the graph that plays now, as after a build that played at once.
    startFailed_ = false;
    RefillFormatBox();
    d_.frameRates.FillFrameRateBox();
    if (!device.isLocal)
        ApplyOverlayIfWanted();
    FitWindowToVideo();
}

std::string PlaybackController::FailureReason() const
{
    return d_.capture.LastMessage().empty() ? "the camera does not answer" : d_.capture.LastMessage();
}
