#pragma once

#include "CVMR_Capture.h"
#include "PlaybackController.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

class CDevice;
class CVMR_Capture;
class FrameRateControl;
class ICameraWriter;
class IFormatBar;
class IFrameServices;
class IToolBarState;
class IVideoView;
class SessionWorker;

// The folders snapshots and recordings go to, and the desktop's own picture and video folders
// (created when missing; other folders never are).
struct CaptureFolders {
    std::string snapshotPath;
    std::string videoPath;
    std::string picturesDefault;
    std::string videosDefault;
};

// Whether an IR raw network recording also keeps the picture as the operator saw it, in a
// coloured track other players show (on until the operator turns it off; kept in the settings).
bool PictureTrackWanted();
void SetPictureTrackWanted(bool wanted);

// Snapshot, Start capture and Stop capture. A snapshot saves the picture shown as a bitmap named
// after the local time (a second one within the same second gets "-2"...); a local camera
// records through the recording graph into an AVI file, a network camera records its stream as it
// arrives into a Matroska file while it plays on. Every outcome is said in the status bar (a
// failure never as success: a recording that cannot start says why, and a local camera shows its
// preview again; a recording that got no picture leaves no file and says so); while a recording
// runs, the recording indicator shows its file and its length. A recording that a lost stream
// ended is taken up again, in a new file, when the stream comes back.
//
// Concurrency: called on the user-interface thread, where the snapshot is taken (the frame shown is
// safe to read from any thread). What changes the graph (a recording's start, its end with the
// drain of its file, the recording graph of a local camera and its preview again) runs on the
// graph's worker in the order asked for; the outcome is said here when it comes back. While a
// start is on its way, Start capture and Stop capture do nothing; Stop capture ends the
// recording at once as the operator sees it (buttons, indicator) and says where the file went
// once its drain is done.
class CaptureCommands : public PlaybackController::IStreamListener {
public:
    struct Dependencies {
        CVMR_Capture& capture;
        IVideoView* view;
        IFormatBar& formatBar;
        IToolBarState& toolBar;
        IFrameServices& frame;
        ICameraWriter& camera;  // the current device
        FrameRateControl& frameRates;
        SessionWorker& worker;  // the camera session's; the graph's thread
        std::function<CaptureFolders()> folders;
        // What the recording pane shows (empty: not recording) and its tool tip (the file).
        std::function<void(const std::string& text, const std::string& toolTip)> showRecording;
        std::function<std::tm()> localTime;
    };

    explicit CaptureCommands(Dependencies dependencies);

    void OnSnapshot();
    // A snapshot of a frame another sink shows (a recording's replay), with or without a camera.
    void OnSnapshotOf(CVideoRenderer::ShownFrame frame);
    void OnStartCapture();
    void OnStopCapture();
    // Called regularly: keeps the recording indicator up to date and notices a recording that
    // ended without the operator (the disk full, the camera gone).
    void OnTick();

    void OnGraphEvent(const GraphEvent& event) override;
    void OnStreamLost() override;
    void OnStreamResumed() override;

    // The local time now, for file names.
    static std::tm LocalTimeNow();

private:
    // Starts a recording into a new file and says so: saying, then the file's path; started hears
    // whether it did (false at once when the folder is not there).
    void StartRecording(const std::string& saying, std::function<void(bool)> started);
    std::int32_t SelectedFormatIndex() const;
    // Writes a snapshot through save (the bitmap at the path given) and says how it went.
    void SaveSnapshotWith(const std::function<CVMR_Capture::SavedSnapshot(const std::string&)>& save);
    // Runs work on the graph's worker, then after here while this lives.
    void OnGraph(std::function<void(CVMR_Capture&)> work, std::function<void()> after);
    // The view a build on the worker hands its sink to; none without a view.
    std::shared_ptr<IVideoView> ViewForGraph();
    void ShowButtons(bool recording);
    void UpdateIndicator();

    Dependencies d_;
    bool recording_ = false;         // the operator asked for a recording and has not ended it
    bool resumeAfterLoss_ = false;   // a lost stream ended it; it goes on when the stream does
    bool starting_ = false;          // a start is on its way to the worker and back
    std::string lastError_;
    std::chrono::steady_clock::time_point startedAt_{};
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // for outcomes posted back
};
