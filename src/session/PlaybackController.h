#pragma once

#include "CVMR_Capture.h"
#include "GraphEvent.h"
#include "IPlayback.h"
#include "MeasurementBox.h"
#include "StreamWatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

class CDevice;
class FrameRateControl;
class ICameraWriter;
class IFormatBar;
class IFrameServices;
class IToolBarState;
class IVideoView;
class IViewSizer;
class SessionWorker;

// Turns the choice of a camera into live video: builds the graph of the current device, fills
// the format box, sizes the view and the window, applies the measurement-area overlay, and
// serves Play, Stop and the change of video format. It also hears the graph's events: errors and
// warnings go to the status bar, the window is fitted again to the size the first frame has,
// and a stream that stops (no frames, or the camera ended its session) is said in the status
// bar and tried again with a growing pause until it plays, without any message box. A camera
// that does not start playing (it does not answer, or its graph does not run) is tried again
// the same way after the build's own message; Play plays it again at once.
//
// Concurrency: the controller lives on the user-interface thread and never waits on a camera or
// on GStreamer there. Every graph operation (builds with their stream description, state changes,
// the recording's drain, the tear-down) runs on the camera session's worker (SessionWorker), one
// after another, as a task of kind "graph"; the capture object's handlers run there too and are
// relayed here. Each build publishes the capture's facts (state, formats, rates, size, messages)
// and posts them back with an alive guard; the format bar, frame-rate box, overlay, window size
// and the message boxes the build asked for follow here, from the window side. The view's native
// window is taken here before a build is posted (GraphThreadView). The camera's resource reads
// (the measurement box) go to the same worker through the camera session's access and come
// back posted. The tick reads only what any
// thread may read (state, frames arrived, the last graph error).
//
// While a build is in flight (posted, its result not yet back):
//  - Stop (and the removal of the device being built) cancels it: its stop token ends the
//    stream description at once, the pending tear-down replaces it if it has not started, its
//    result is dropped, and the graph goes to NULL and away on the worker.
//  - A newer selection or format replaces a pending build and cancels a running one; only the
//    newest build's result reaches the bars.
//  - Play is ignored; the stream watch and the tries of a lost stream wait for the result. A
//    build that some other owner of the worker dropped from its queue (DropPending) never
//    answers: it is forgotten once the worker has been idle for two ticks.
//  - A current device that leaves the list without stopping playback (a DNS-SD goodbye) lets
//    the build run to its end, as its video would play on: its message box still comes, but the
//    bars, sizes and the watch are left as the removal left them.
//  - The tries of a lost stream build on the worker too, quietly (no message box); a network
//    camera is first asked for its description there, as before.
//  - Quitting (PrepareQuit, then FinishQuit once the worker has stopped) cancels the build and
//    bounds any drain to kQuitDrainMs, so that the program ends within two seconds with every
//    file complete up to the last frame received.
class PlaybackController : public IPlayback {
public:
    struct Dependencies {
        CVMR_Capture& capture;
        IVideoView* view;
        IFormatBar& formatBar;
        IToolBarState& toolBar;
        IFrameServices& frame;
        ICameraWriter& camera;
        FrameRateControl& frameRates;
        IViewSizer& sizer;
        SessionWorker& worker;  // the camera session's; owns the graph while a task runs
        std::function<bool()> useArea;       // the application's "usearea" setting
        std::function<bool()> useMulticast;  // the Settings dialog's choice
        // Asks the current camera for its measurement box; the answer comes later (from the
        // camera session's worker) or never (another camera was selected meanwhile).
        std::function<void(std::function<void(std::optional<MeasurementBox>)> answer)> readMeasurementBox;
    };

    // What else wants to hear of the stream: a recording to end or to take up again.
    class IStreamListener {
    public:
        virtual ~IStreamListener() = default;
        virtual void OnGraphEvent(const GraphEvent& event) = 0;
        virtual void OnStreamLost() = 0;
        virtual void OnStreamResumed() = 0;
    };

    // The longest a recording's drain may take while the program quits.
    static constexpr int kQuitDrainMs = 500;
    // The kind every graph task is posted as: a newer one replaces a pending one.
    static constexpr const char* kGraphTask = "graph";

    explicit PlaybackController(Dependencies dependencies);
    ~PlaybackController() override;

    // The size of the view for a video: four times up to 160 pixels wide, twice up to 320,
    // as it is above that. The height plays no part in the choice.
    static std::pair<int, int> ScaleForView(int videoWidth, int videoHeight);

    void PlaySelectedDevice() override;
    void OnStop() override;
    void SetStopped(bool stopped) override { stopped_ = stopped; }
    bool IsStopped() const override { return stopped_; }

    void OnPlay();
    void OnFormatSelected();
    // Plays the format of capability index `index` as if the operator had chosen its entry (a
    // wall tile's own stream choice); the box selects that entry. Nothing without a device.
    void SelectFormat(std::int32_t index);
    // What the newest graph task that came back published (formats, the one selected, size).
    const CVMR_Capture::GraphFacts& Facts() const { return facts_; }
    void OnComboCloseUp();
    // The current device went away and its source asked for playback to stop: the graph goes
    // although no device is current any more.
    void StopAfterRemoval();
    // Called regularly (every half second) with a steady clock's milliseconds: watches the
    // stream and tries a lost one again when its time has come.
    void OnTick(std::int64_t nowMs);
    void SetStreamListener(IStreamListener* listener) { listener_ = listener; }
    bool IsStreamLost() const { return watch_.IsLost(); }
    // True while a build is posted and its result has not come back.
    bool IsBuilding() const { return building_; }
    // Quitting: cancels what is in flight and bounds every drain from now on; the owner then
    // stops the worker and calls FinishQuit, which tears the graph down on this thread.
    void PrepareQuit();
    void FinishQuit();

private:
    // What a build needs, taken on the user-interface thread when it is posted.
    struct BuildOrder {
        bool local = false;
        std::string address;
        std::string devicePath;
        bool multicast = false;
        std::int32_t format = -1;
        bool quiet = false;       // a try the operator did not ask for: no message boxes
        bool stopFirst = false;   // Play: the graph that runs is stopped before the build
        bool askFirst = false;    // a try of a network camera: built only if it describes itself
    };
    using BuildDone = void (PlaybackController::*)(const CVMR_Capture::GraphFacts& facts, bool answered);
    // Posts a build of the kind "graph"; done runs here with the published facts when it is the
    // newest build (answered: false when askFirst found the camera silent and nothing was built).
    void PostBuild(BuildOrder order, BuildDone done);
    void BuildToPlay(const CDevice& device, BuildDone done);
    // Posts a graph task that is no build (Stop, removal): cancels the build in flight first.
    void PostTearDown(bool pauseFirst);
    void CancelBuild();
    void OnBuilt(std::uint64_t generation, const CVMR_Capture::GraphFacts& facts, bool answered, BuildDone done);
    void AfterPlay(const CVMR_Capture::GraphFacts& facts, bool answered);
    void AfterPlayLocal(const CVMR_Capture::GraphFacts& facts, bool answered);
    void AfterFormat(const CVMR_Capture::GraphFacts& facts, bool answered);
    void AfterTry(const CVMR_Capture::GraphFacts& facts, bool answered);
    // The message boxes a build asked for, shown last (a box lets the window's events run).
    void ShowMessages(const CVMR_Capture::GraphFacts& facts);
    BuildOrder OrderFor(const CDevice& device, std::int32_t format) const;

    // Before every build the operator asked for (formatIndex -1: the source's default): forgets
    // the graph that goes and its box, and keeps the format for the tries after a loss.
    void BeginBuild(std::int32_t formatIndex);
    void PlayLocal(const CDevice& device);
    void PlayNetwork(const CDevice& device);
    void RefillFormatBox();
    // Asks for the measurement box of the network camera just built and shows it when the
    // answer comes (usearea on). A newer ask replaces one not yet sent; an answer that arrives
    // after a newer build began is shown only while that build is of the same camera (the
    // camera session drops reads of a camera no longer selected).
    void ApplyOverlayIfWanted();
    // Shows the box read at the last build again on a new renderer or size (network only).
    void ReapplyOverlay();
    // Sizes the window so the view shows the video at ScaleForView of its size.
    void FitWindowToVideo();
    void OnGraphEvent(const GraphEvent& event, const std::vector<std::string>& messages);
    void OnVideoSize(std::int32_t width, std::int32_t height);
    // Starts watching the stream of a graph just built, when it runs.
    void WatchIfRunning();
    void TryAgain(std::int64_t nowMs);
    // Builds the current device's graph again on the worker without message boxes (a network
    // camera only once it answers its description); AfterTry hears how it went.
    void RebuildQuietly(const CDevice& device);
    void ReportStillLost(std::int64_t nowMs);
    // Why the last build did not play, for the status bar.
    std::string FailureReason() const;
    // The status bar says that the camera does not play (and why), or that it plays again.
    void SayNoPicture(const std::string& text);
    void SayResumed();
    // After a try brought up a camera whose build had failed: the format bar, the frame rates,
    // the box and the window follow the graph that plays.
    void CompleteStart(const CDevice& device);
    static std::int64_t Now();

    Dependencies d_;
    bool stopped_ = true;
    std::optional<MeasurementBox> box_;  // of the network camera built last; none for a local one
    std::int32_t requestedFormat_ = -1;  // the format the operator asked for last (-1: default)
    bool startFailed_ = false;    // the operator's last build did not play and no try has since
    bool saidNoPicture_ = false;  // the status bar says the camera does not play
    StreamWatch watch_;
    IStreamListener* listener_ = nullptr;
    CVMR_Capture::GraphFacts facts_;  // published by the graph task that came back last
    bool building_ = false;          // a build is posted and its result not yet back
    std::uint64_t generation_ = 0;   // of the newest build; older results are dropped
    std::stop_source buildStop_;     // of the newest build
    std::uint32_t buildDevice_ = 0;  // the menu id of the device the newest build is for
    int idleTicksWhileBuilding_ = 0; // ticks that found the worker idle and no result back
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for answers posted back
};
