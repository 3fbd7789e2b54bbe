#include "PlaybackController.h"

#include "CDevice.h"
#include "CNetworkStreamSource.h"
#include "CVMR_Capture.h"
#include "CommandIds.h"
#include "FrameRateControl.h"
#include "GraphThreadView.h"
#include "ICameraWriter.h"
#include "IFormatBar.h"
#include "IFrameServices.h"
#include "IToolBarState.h"
#include "IViewSizer.h"
#include "SessionWorker.h"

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
    // The capture object is driven by the worker: its own posts (bus events, the first frame's
    // size) go there, each with the worker's stop token for its waits.
    CVMR_Capture& capture = d_.capture;
    SessionWorker& worker = d_.worker;
    capture.SetGraphThread([&capture, &worker](std::function<void()> work) {
        worker.Post([&capture, work = std::move(work)](std::stop_token stop) {
            capture.SetStopToken(stop);
            work();
            capture.SetStopToken({});
        });
    });
    IFrameServices& frame = d_.frame;
    std::weak_ptr<int> alive = alive_;
    capture.SetGraphEventHandler([this, &capture, &frame, alive](const GraphEvent& event) {
        // Graph thread: what the event made the capture ask for goes along with it.
        frame.PostToUiThread([this, alive, event, messages = capture.TakeMessages()] {
            if (!alive.expired())
                OnGraphEvent(event, messages);
        });
    });
    capture.SetVideoSizeHandler([this, &capture, &frame, alive] {
        frame.PostToUiThread([this, alive, width = capture.VideoWidth(), height = capture.VideoHeight()] {
            if (!alive.expired())
                OnVideoSize(width, height);
        });
    });
}

PlaybackController::~PlaybackController()
{
    alive_.reset();
    CancelBuild();
    d_.capture.SetGraphEventHandler({});
    d_.capture.SetVideoSizeHandler({});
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
    const auto [width, height] = ScaleForView(facts_.videoWidth, facts_.videoHeight);
    d_.sizer.FitFrameToView(width, height);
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
    // The graph that was watched goes now; tries of a lost stream wait for this build's result.
    watch_.Idle();
    box_.reset();
    requestedFormat_ = formatIndex;
    startFailed_ = false;
}

PlaybackController::BuildOrder PlaybackController::OrderFor(const CDevice& device, std::int32_t format) const
{
    BuildOrder order;
    order.local = device.isLocal;
    order.address = device.address;
    order.devicePath = device.devicePath;
    order.multicast = !device.isLocal && d_.useMulticast();
    order.format = format;
    return order;
}

void PlaybackController::CancelBuild()
{
    ++generation_;
    building_ = false;
    buildStop_.request_stop();
}

void PlaybackController::PostBuild(BuildOrder order, BuildDone done)
{
    // A newer build makes an older one pointless: a running one is cancelled, a pending one
    // replaced (PostReplacing).
    CancelBuild();
    buildStop_ = std::stop_source();
    building_ = true;
    idleTicksWhileBuilding_ = 0;
    if (const CDevice* device = d_.camera.currentDevice())
        buildDevice_ = device->menuId;
    const std::uint64_t generation = generation_;
    std::shared_ptr<IVideoView> view;
    if (d_.view != nullptr)
        view = std::make_shared<GraphThreadView>(*d_.view, d_.frame, alive_);
    CVMR_Capture& capture = d_.capture;
    IFrameServices& frame = d_.frame;
    const std::uint16_t rtspPort = capture.RtspPort();
    d_.worker.PostReplacing(kGraphTask, [this, &capture, &frame, alive = std::weak_ptr<int>(alive_), order, done,
                                         generation, view, rtspPort, cancel = buildStop_](std::stop_token workerStop) {
        std::stop_source own = cancel;
        std::stop_callback cancelWithWorker(workerStop, [&own] { own.request_stop(); });
        if (own.stop_requested())
            return;  // cancelled before it began: a newer operation follows
        bool answered = true;
        if (order.askFirst) {
            // The camera is asked first: a silent one leaves the graph as it is.
            std::string description;
            answered = Succeeded(DescribeRtspSource(RtspUrlFor(inet_addr(order.address.c_str()), rtspPort),
                                                    kProbeTimeoutUs, description, own.get_token()));
        }
        if (answered) {
            capture.SetStopToken(own.get_token());
            capture.SetMessagesQuiet(order.quiet);
            if (order.stopFirst && (capture.state() == CVMR_Capture::Paused || capture.state() == CVMR_Capture::Running))
                capture.StopGraph();
            if (order.local)
                capture.BuildPreviewGraph(order.devicePath, view.get(), order.format);
            else
                capture.BuildNetworkGraph(order.address, view.get(), order.multicast, order.format);
            capture.SetMessagesQuiet(false);
            capture.SetStopToken({});
        }
        frame.PostToUiThread([this, alive, generation, facts = capture.Publish(), answered, done] {
            if (!alive.expired())
                OnBuilt(generation, facts, answered, done);
        });
    });
}

void PlaybackController::PostTearDown(bool pauseFirst)
{
    CancelBuild();
    CVMR_Capture& capture = d_.capture;
    d_.worker.PostReplacing(kGraphTask, [&capture, pauseFirst](std::stop_token stop) {
        capture.SetStopToken(stop);
        // A recording's file is completed while the graph still runs; the pause below would hold
        // its end back from the writer.
        capture.DrainRecording();
        if (pauseFirst)
            capture.TogglePause();
        if (capture.state() == CVMR_Capture::Paused || capture.state() == CVMR_Capture::Running)
            capture.StopGraph();
        capture.TearDown();
        capture.Publish();
        capture.SetStopToken({});
    });
}

void PlaybackController::OnBuilt(std::uint64_t generation, const CVMR_Capture::GraphFacts& facts, bool answered,
                                 BuildDone done)
{
    if (generation != generation_)
        return;  // a newer build or a Stop came since: its result is not wanted
    building_ = false;
    const CDevice* device = d_.camera.currentDevice();
    if (device == nullptr || device->menuId != buildDevice_) {
        // The device left the list meanwhile and its video was left to play on.
        facts_ = facts;
        watch_.Idle();
        ShowMessages(facts);
        return;
    }
    (this->*done)(facts, answered);
}

void PlaybackController::ShowMessages(const CVMR_Capture::GraphFacts& facts)
{
    for (const std::string& text : facts.messages)
        d_.frame.ShowMessage(text);
}

void PlaybackController::PlayLocal(const CDevice& device)
{
    BuildToPlay(device, &PlaybackController::AfterPlayLocal);
}

// Both kinds of camera start with "Start capture" offered: a local one records through its
// capture graph, a network one records its stream as it arrives.
void PlaybackController::BuildToPlay(const CDevice& device, BuildDone done)
{
    BeginBuild(-1);
    d_.toolBar.SetButtonState(CommandId::StartCapture, ButtonState::Enabled);
    d_.toolBar.SetButtonState(CommandId::StopCapture, ButtonState::Hidden);
    BuildOrder order = OrderFor(device, -1);
    order.stopFirst = true;
    PostBuild(order, done);
}

void PlaybackController::AfterPlayLocal(const CVMR_Capture::GraphFacts& facts, bool)
{
    facts_ = facts;
    d_.camera.SetStringResource(kSupervisorPath, kBeginLocalStream);
    RefillFormatBox();
    d_.frameRates.FillFrameRateBox();
    FitWindowToVideo();
    WatchIfRunning();
    ShowMessages(facts);
}

void PlaybackController::PlayNetwork(const CDevice& device)
{
    BuildToPlay(device, &PlaybackController::AfterPlay);
}

void PlaybackController::AfterPlay(const CVMR_Capture::GraphFacts& facts, bool)
{
    // A failed build asked for its own message; the bar and the sizes follow what it left.
    facts_ = facts;
    RefillFormatBox();
    d_.frameRates.FillFrameRateBox();
    ApplyOverlayIfWanted();
    FitWindowToVideo();
    WatchIfRunning();
    ShowMessages(facts);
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
    for (std::size_t i = 0; i < facts_.formatNames.size(); ++i) {
        if (facts_.formatNames[i].empty())
            continue;  // entry positions and capability indices part here: the item data keeps the index
        d_.formatBar.AddItem(FormatBox::VideoFormat, facts_.formatNames[i], static_cast<int>(i));
        if (static_cast<std::int32_t>(i) == facts_.selectedFormat)
            selection = d_.formatBar.ItemCount(FormatBox::VideoFormat) - 1;
    }
    d_.formatBar.SelectIndex(FormatBox::VideoFormat, selection);
}

void PlaybackController::OnPlay()
{
    // A camera that does not play (it failed to start, or its stream was lost) is played again
    // at once, as after Stop; while a build is in flight, Play waits for nothing and does nothing.
    if (building_ || d_.camera.currentDevice() == nullptr || (!stopped_ && !watch_.IsLost()))
        return;
    PlaySelectedDevice();
    stopped_ = false;
}

void PlaybackController::OnStop()
{
    stopped_ = true;
    watch_.Idle();
    // The current record may have gone while its video played on (a DNS-SD goodbye): Stop
    // still ends that video.
    PostTearDown(d_.camera.currentDevice() != nullptr);
}

void PlaybackController::StopAfterRemoval()
{
    stopped_ = true;
    watch_.Idle();
    PostTearDown(false);
}

void PlaybackController::PrepareQuit()
{
    stopped_ = true;
    watch_.Idle();
    CancelBuild();
    d_.capture.SetDrainLimitMs(kQuitDrainMs);
}

void PlaybackController::FinishQuit()
{
    // The worker has stopped: this thread is the graph's only one now.
    d_.capture.SetGraphThread({});
    d_.capture.DrainRecording();
    if (d_.capture.state() == CVMR_Capture::Paused || d_.capture.state() == CVMR_Capture::Running)
        d_.capture.StopGraph();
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
    PostBuild(OrderFor(*device, index), &PlaybackController::AfterFormat);
}

void PlaybackController::SelectFormat(std::int32_t index)
{
    IFormatBar& bar = d_.formatBar;
    for (int entry = 0; entry < bar.ItemCount(FormatBox::VideoFormat); ++entry)
        if (bar.ItemData(FormatBox::VideoFormat, entry) == index)
            bar.SelectIndex(FormatBox::VideoFormat, entry);
    const CDevice* device = d_.camera.currentDevice();
    if (device == nullptr)
        return;
    BeginBuild(index);
    PostBuild(OrderFor(*device, index), &PlaybackController::AfterFormat);
}

void PlaybackController::AfterFormat(const CVMR_Capture::GraphFacts& facts, bool)
{
    facts_ = facts;
    const CDevice* device = d_.camera.currentDevice();
    if (device != nullptr && !device->isLocal)
        ApplyOverlayIfWanted();
    FitWindowToVideo();
    d_.frameRates.FillFrameRateBox();
    WatchIfRunning();
    ShowMessages(facts);
}

void PlaybackController::OnComboCloseUp()
{
    d_.frame.FocusMainWindow();
}

void PlaybackController::WatchIfRunning()
{
    if (facts_.state == CVMR_Capture::Running) {
        watch_.Playing(Now(), facts_.frameRate);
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

void PlaybackController::OnGraphEvent(const GraphEvent& event, const std::vector<std::string>& messages)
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
    // A local device another program holds is named in a box, as the graph that met it asked.
    for (const std::string& text : messages)
        d_.frame.ShowMessage(text);
}

void PlaybackController::OnVideoSize(std::int32_t width, std::int32_t height)
{
    // The first frame tells the size the guess before it may have missed: the overlay and the
    // window follow the frames.
    facts_.videoWidth = width;
    facts_.videoHeight = height;
    ReapplyOverlay();
    FitWindowToVideo();
}

void PlaybackController::OnTick(std::int64_t nowMs)
{
    if (building_ && !d_.worker.Busy() && ++idleTicksWhileBuilding_ >= 2)
        CancelBuild();  // dropped from the worker's queue: no result will come
    if (building_ || d_.capture.state() == CVMR_Capture::Paused)
        return;
    switch (watch_.Tick(nowMs, d_.capture.FramesArrived())) {
    case StreamWatch::Action::None:
        return;
    case StreamWatch::Action::ReportLost: {
        const std::string cause = d_.capture.LastGraphError();  // the graph's error, when one ended it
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

void PlaybackController::TryAgain(std::int64_t)
{
    const CDevice* device = d_.camera.currentDevice();
    if (device == nullptr || stopped_) {
        watch_.Idle();
        return;
    }
    RebuildQuietly(*device);
}

void PlaybackController::RebuildQuietly(const CDevice& device)
{
    BuildOrder order = OrderFor(device, requestedFormat_);
    order.quiet = true;
    order.askFirst = !device.isLocal;
    PostBuild(order, &PlaybackController::AfterTry);
}

void PlaybackController::AfterTry(const CVMR_Capture::GraphFacts& facts, bool answered)
{
    const CDevice* device = d_.camera.currentDevice();
    if (!watch_.IsLost() || device == nullptr || stopped_)
        return;
    if (!answered || facts.state != CVMR_Capture::Running) {
        if (answered)
            facts_ = facts;
        ReportStillLost(Now());
        return;
    }
    facts_ = facts;
    if (startFailed_)
        CompleteStart(*device);
    else
        ReapplyOverlay();
    watch_.Playing(Now(), facts_.frameRate);
    SayResumed();
    if (listener_)
        listener_->OnStreamResumed();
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
    return facts_.lastMessage.empty() ? "the camera does not answer" : facts_.lastMessage;
}
