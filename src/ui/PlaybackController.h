#pragma once

#include "GraphEvent.h"
#include "IPlayback.h"
#include "MeasurementBox.h"
#include "StreamWatch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

class CDevice;
class CVMR_Capture;
class FrameRateControl;
class ICameraWriter;
class IFormatBar;
class IFrameServices;
class IToolBarState;
class IVideoView;
class IViewSizer;

// Turns the choice of a camera into live video: builds the graph of the current device, fills
// the format box, sizes the view and the window, applies the measurement-area overlay, and
// serves Play, Stop and the change of video format. It also hears the graph's events: errors and
// warnings go to the status bar, the window is fitted again to the size the first frame has,
// and a stream that stops (no frames, or the camera ended its session) is said in the status
// bar and tried again with a growing pause until it plays, without any message box. A camera
// that does not start playing (it does not answer, or its graph does not run) is tried again
// the same way after the build's own message; Play plays it again at once.
//
// Threading: user-interface thread only; the graph builds block it (the camera's resource reads
// and writes go to the camera session's worker and their answers come back posted). Before
// a network camera is built again, a worker thread asks it for its stream description, so that a
// camera that does not answer never blocks the window; the answer is posted back.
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
    void OnComboCloseUp();
    // The current device went away and its source asked for playback to stop: the graph goes
    // although no device is current any more.
    void StopAfterRemoval();
    // Called regularly (every half second) with a steady clock's milliseconds: watches the
    // stream and tries a lost one again when its time has come.
    void OnTick(std::int64_t nowMs);
    void SetStreamListener(IStreamListener* listener) { listener_ = listener; }
    bool IsStreamLost() const { return watch_.IsLost(); }

private:
    // Before every build the operator asked for (formatIndex -1: the source's default): forgets
    // the graph that goes and its box, and keeps the format for the tries after a loss.
    void BeginBuild(std::int32_t formatIndex);
    void PlayLocal(const CDevice& device);
    void PlayNetwork(const CDevice& device);
    void RefillFormatBox();
    void StopRunningGraph();
    // Asks for the measurement box of the network camera just built and shows it when the
    // answer comes (usearea on). A newer ask replaces one not yet sent; an answer that arrives
    // after a newer build began is shown only while that build is of the same camera (the
    // camera session drops reads of a camera no longer selected).
    void ApplyOverlayIfWanted();
    // Shows the box read at the last build again on a new renderer or size (network only).
    void ReapplyOverlay();
    // Sizes the window so the view shows the video at ScaleForView of its size.
    void FitWindowToVideo();
    void OnGraphEvent(const GraphEvent& event);
    void OnVideoSize();
    // Starts watching the stream of a graph just built, when it runs.
    void WatchIfRunning();
    void TryAgain(std::int64_t nowMs);
    void AskCameraThenRebuild(const std::string& address);
    void OnCameraAnswer(const std::string& address, bool answered);
    // Builds the current device's graph again without message boxes; true when it plays.
    bool RebuildQuietly();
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
    std::thread probe_;
    bool probing_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for answers posted back
};
