/*
 * Takes snapshots, and starts, ends and follows recordings. Graph changes go through OnGraph,
 * which runs the work on the session's worker and brings a follow-up back to the user-interface
 * thread, where flags, buttons and status text are set. StartRecording serves both the operator's
 * start and the resumption after a lost stream; the two differ in the words said and in what their
 * callback does with the result. OnTick reads recording_, starting_ and resumeAfterLoss_ together
 * to tell a recording that ended by itself from a pause or a start still under way.
 */
#include "CaptureCommands.h"

#include "AtomicFile.h"
#include "CDevice.h"
#include "CVMR_Capture.h"
#include "CaptureFileName.h"
#include "CaptureFolder.h"
#include "CommandIds.h"
#include "FrameRateControl.h"
#include "GraphThreadView.h"
#include "ICameraWriter.h"
#include "RawSnapshot.h"
#include "IFormatBar.h"
#include "IFrameServices.h"
#include "IToolBarState.h"
#include "SessionWorker.h"

#include <QSettings>

#include <cstdio>
#include <filesystem>

namespace {

// Whole seconds as hours, minutes and seconds, fractions dropped: 3725.9 s gives 3725 / 3600 = 1,
// 62 % 60 = 2 and 3725 % 60 = 5, so "01:02:05". Hours do not wrap at 24; from 100 on the field
// grows wider.
std::string Clock(std::chrono::steady_clock::duration length)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

bool Exists(const std::string& path)
{
    // The overload with an error code does not throw; a path that cannot be examined counts as
    // absent.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Shared by OnStopCapture and OnTick, so that both ways a recording can end say the same.
constexpr const char* kNoPictureArrived = "Recording ended: no picture arrived";

// Why the recording graph of a local camera did not start: the build's own words where it said
// some, else its result code's.
std::string RecordingBuildProblem(VideoResult result, const std::string& said)
{
    if (!said.empty())
        return said;
    if (result == kVideoNoSource)
        return "the camera cannot be found";
    if (Failed(result))
        return "the recording graph cannot be built (" + VideoErrorText(result) + ")";
    // The build itself did not fail here, so it was RunBuiltGraph that returned false.
    return "the recording graph cannot be run";
}

// Runs a graph just built that does not run yet; true when it runs (graph thread).
bool RunBuiltGraph(CVMR_Capture& capture)
{
    const auto state = capture.state();
    // A graph already running falls through to the last line and counts as success without a
    // second start; a built or stopped one without media control gives false.
    if (capture.HasMediaControl() && (state == CVMR_Capture::Built || state == CVMR_Capture::Stopped))
        return capture.StartStream();
    return state == CVMR_Capture::Running;
}

// The preview of a local camera again, after a recording or in place of one that failed (graph
// thread).
void ShowPreview(CVMR_Capture& capture, IVideoView* view, const std::string& devicePath, std::int32_t formatIndex)
{
    // The same capture object serves recording and preview, so the graph it holds is stopped
    // before the other is built.
    capture.StopGraph();
    capture.BuildPreviewGraph(devicePath, view, formatIndex);
    RunBuiltGraph(capture);
}

}  // namespace

// Key "picturetrack" of the group the recording folders are kept in ("settings"), on unless set
// to 0 or false. Read at every start, so a change counts from the next recording.
bool PictureTrackWanted()
{
    QSettings store;
    return store.value(QStringLiteral("settings/picturetrack"), true).toBool();
}

void SetPictureTrackWanted(bool wanted)
{
    QSettings store;
    store.setValue(QStringLiteral("settings/picturetrack"), wanted);
}

CaptureCommands::CaptureCommands(Dependencies dependencies) : d_(std::move(dependencies)) {}

std::tm CaptureCommands::LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills the caller's own structure, where std::localtime would return a buffer shared with
    // other callers.
    localtime_r(&now, &local);
    return local;
}

void CaptureCommands::OnSnapshot()
{
    if (d_.camera.currentDevice() == nullptr)
        return;
    SaveSnapshotWith([this](const std::string& path) { return d_.capture.SaveSnapshot(path); });
}

void CaptureCommands::OnSnapshotOf(CVideoRenderer::ShownFrame frame)
{
    // Capturing the parameter by reference is enough, because save is called before
    // SaveSnapshotWith returns.
    SaveSnapshotWith([this, &frame](const std::string& path) { return d_.capture.SaveSnapshot(path, frame); });
}

void CaptureCommands::SaveSnapshotWith(const std::function<CVMR_Capture::SavedSnapshot(const std::string&)>& save)
{
    const CaptureFolders folders = d_.folders();
    // An empty string means the folder is ready; anything else is the reason, passed on to the
    // operator.
    if (const std::string problem = PrepareCaptureFolder(folders.snapshotPath, folders.picturesDefault);
        !problem.empty()) {
        d_.frame.SetStatusText("Snapshot not saved: " + problem);
        return;
    }
    // A second snapshot within the same second gets its own name, for its bitmap and its PNG.
    const std::string path =
        FreeSnapshotPath(CaptureFilePath(folders.snapshotPath, CaptureFileName(d_.localTime(), ".bmp")), &Exists);
    // The picture and its counts (IR raw) come from the one frame shown now.
    const CVMR_Capture::SavedSnapshot saved = save(path);
    // Two failures are told apart: no picture at all, where a path would mean nothing, and below a
    // picture that was there but of which no bytes were written, where the path is named.
    if (saved.frame.picture.isNull()) {
        d_.frame.SetStatusText("Snapshot not saved: " + saved.problem);
        return;
    }
    if (saved.bytes == 0) {
        d_.frame.SetStatusText("Snapshot not saved as " + path + ": " + saved.problem);
        return;
    }
    // IR raw: the counts themselves beside the picture, without loss.
    if (const std::optional<std::vector<std::uint8_t>> raw =
            saved.frame.counts ? RawSnapshotPng(*saved.frame.counts) : std::nullopt) {
        const std::string rawPath = RawSnapshotPath(path);
        // The bitmap is already written, so a failure from here on concerns the counts alone and
        // the message still names the saved picture.
        if (const std::string reason = WriteFileAtomically(rawPath, *raw); !reason.empty()) {
            d_.frame.SetStatusText("Snapshot saved as " + path + ", its 16-bit values not saved as " + rawPath + ": " +
                                   reason);
            return;
        }
        d_.frame.SetStatusText("Snapshot saved as " + path + " and " + rawPath);
        return;
    }
    // Reached when the frame has no counts, and also when RawSnapshotPng returns no value for
    // them.
    d_.frame.SetStatusText("Snapshot saved as " + path);
}

std::int32_t CaptureCommands::SelectedFormatIndex() const
{
    const int entry = d_.formatBar.SelectedIndex(FormatBox::VideoFormat);
    // The position in the list is not the capability index; that travels as item data. With entry
    // 2 selected and 7 as its data, the result is 7. With nothing selected it is -1, which goes to
    // the graph build as it is.
    return entry < 0 ? -1 : d_.formatBar.ItemData(FormatBox::VideoFormat, entry);
}

void CaptureCommands::ShowButtons(bool recording)
{
    d_.toolBar.SetButtonState(CommandId::StartCapture, recording ? ButtonState::Hidden : ButtonState::Enabled);
    d_.toolBar.SetButtonState(CommandId::StopCapture, recording ? ButtonState::Enabled : ButtonState::Hidden);
}

void CaptureCommands::OnStartCapture()
{
    const CDevice* device = d_.camera.currentDevice();
    // recording_ turns true only when the start has come back, so starting_ has to cover the time
    // in between; without it a second press would post a second start.
    if (device == nullptr || recording_ || starting_)
        return;
    StartRecording("Recording to ", [this](bool started) {
        if (!started)
            return;
        // Set only after the worker reported success, so a failed start leaves the flag and the
        // buttons as they were.
        recording_ = true;
        ShowButtons(true);
    });
}

void CaptureCommands::OnGraph(std::function<void(CVMR_Capture&)> work, std::function<void()> after)
{
    CVMR_Capture& capture = d_.capture;
    IFrameServices& frame = d_.frame;
    // The task holds capture and frame but not this, so it can still run when this object is gone;
    // both must outlive the worker's tasks. The weak token then decides whether the follow-up is
    // called.
    d_.worker.Post([&capture, &frame, work = std::move(work), after = std::move(after),
                    alive = std::weak_ptr<int>(alive_)](std::stop_token stop) {
        // Lets a stop of the worker reach into the graph work. It is taken back below, so that
        // later calls on the capture object do not carry the token of a finished task.
        capture.SetStopToken(stop);
        work(capture);
        capture.Publish();
        capture.SetStopToken({});
        // Posted last, so the follow-up runs only after the work and Publish are done.
        frame.PostToUiThread([alive, after] {
            if (!alive.expired() && after)
                after();
        });
    });
}

std::shared_ptr<IVideoView> CaptureCommands::ViewForGraph()
{
    if (d_.view == nullptr)
        return nullptr;
    // Shared, so that the task on the worker can own the view beyond the caller's return. Callers
    // pass view.get(), which is null when there is no view.
    return std::make_shared<GraphThreadView>(*d_.view, d_.frame, alive_);
}

// Checks the folder and picks the file name here, changes the graph on the worker, and reports
// here again. started is called directly when the folder is not usable, otherwise from finish.
void CaptureCommands::StartRecording(const std::string& saying, std::function<void(bool)> started)
{
    const CDevice* device = d_.camera.currentDevice();
    const CaptureFolders folders = d_.folders();
    if (const std::string problem = PrepareCaptureFolder(folders.videoPath, folders.videosDefault);
        !problem.empty()) {
        d_.frame.SetStatusText("Recording not started: " + problem);
        started(false);
        return;
    }
    const char* extension = device->isLocal ? ".avi" : ".mkv";
    const std::string path =
        FreeFilePath(CaptureFilePath(folders.videoPath, CaptureFileName(d_.localTime(), extension)), &Exists);
    // Forgets errors from before this recording, so that OnTick does not give an old one as the
    // reason for its end.
    lastError_.clear();
    // Taken before the work is posted, so the running time shown includes the time the graph needs
    // to start.
    startedAt_ = std::chrono::steady_clock::now();
    starting_ = true;
    // Filled on the worker, read here once the work is done.
    auto problem = std::make_shared<std::string>();
    auto finish = [this, problem, saying, path, started = std::move(started)] {
        starting_ = false;
        // An empty text means success; the worker writes to it only on failure.
        if (!problem->empty()) {
            d_.frameRates.FillFrameRateBox();
            d_.frame.SetStatusText("Recording not started: " + *problem);
            started(false);
            return;
        }
        d_.frame.SetStatusText(saying + path);
        UpdateIndicator();
        started(true);
    };
    if (device->isLocal) {
        // Read here and not in the task, because the format bar may be used on the user-interface
        // thread only. The device path is copied for the task too, so it does not depend on the
        // device staying current.
        const std::int32_t index = SelectedFormatIndex();
        OnGraph(
            [problem, view = ViewForGraph(), devicePath = device->devicePath, index, path](CVMR_Capture& capture) {
                capture.StopGraph();
                const VideoResult built = capture.BuildCaptureGraph(devicePath, view.get(), index, path);
                if (Failed(built) || !RunBuiltGraph(capture)) {
                    *problem = RecordingBuildProblem(built, capture.LastMessage());
                    // The problem is put into words before this call, since building the preview
                    // may change what LastMessage() returns.
                    ShowPreview(capture, view.get(), devicePath, index);
                }
            },
            std::move(finish));
        return;
    }
    // A network camera's graph is neither stopped nor rebuilt: the recording is added to the
    // stream that plays, so a failure needs no preview to be restored.
    OnGraph(
        [problem, path, picture = PictureTrackWanted()](CVMR_Capture& capture) {
            capture.SetPictureTrack(picture);
            if (!capture.StartNetworkRecording(path))
                *problem = "the camera's stream is not playing";
        },
        std::move(finish));
}

void CaptureCommands::OnStopCapture()
{
    const CDevice* device = d_.camera.currentDevice();
    if (device == nullptr || starting_)
        return;
    // Read before the work is posted, while the recording to be ended is still the capture
    // object's own.
    const std::string path = d_.capture.RecordingPath();
    // Cleared before the worker is done, so that OnTick does not report this end as one the
    // operator did not ask for. Clearing resumeAfterLoss_ as well keeps a returning stream from
    // starting a new file.
    recording_ = false;
    resumeAfterLoss_ = false;
    ShowButtons(false);
    // Where the drain went is said when it is done.
    auto ending = std::make_shared<NetworkRecording::Ending>(NetworkRecording::Ending::Complete);
    auto said = [this, ending, path] {
        // Without a path there was no file to speak of, so nothing is said.
        if (!path.empty())
            d_.frame.SetStatusText(*ending == NetworkRecording::Ending::NoPicture ? kNoPictureArrived
                                                                                 : "Recording saved as " + path);
        UpdateIndicator();
    };
    // Only the network branch writes ending; for a local camera it stays Complete, and replacing
    // the recording graph with the preview is what ends the file.
    if (device->isLocal) {
        OnGraph([view = ViewForGraph(), devicePath = device->devicePath,
                 index = SelectedFormatIndex()](CVMR_Capture& capture) { ShowPreview(capture, view.get(), devicePath, index); },
                [this, said] {
                    d_.frameRates.FillFrameRateBox();
                    said();
                });
    } else {
        OnGraph([ending](CVMR_Capture& capture) { *ending = capture.StopNetworkRecording(); }, said);
    }
    UpdateIndicator();
}

void CaptureCommands::OnTick()
{
    // resumeAfterLoss_ rules out a pause, and starting_ a resumption under way: there recording_
    // is still true while the new file is not being written yet.
    if (recording_ && !resumeAfterLoss_ && !starting_ && !d_.capture.IsRecording()) {
        // The recording ended without the operator: the file was completed where it could be.
        recording_ = false;
        ShowButtons(false);
        // The graph's own error is the most telling reason and comes first, then the lack of
        // pictures, then the bare fact.
        if (!lastError_.empty())
            d_.frame.SetStatusText("Recording ended: " + lastError_);
        else if (d_.capture.LastRecordingEnding() == NetworkRecording::Ending::NoPicture)
            d_.frame.SetStatusText(kNoPictureArrived);
        else
            d_.frame.SetStatusText("Recording ended");
    }
    UpdateIndicator();
}

void CaptureCommands::UpdateIndicator()
{
    if (!d_.showRecording)
        return;
    // Goes by the capture object and not by recording_, so during a pause the pane shows the pause
    // and not a running time.
    if (!d_.capture.IsRecording()) {
        d_.showRecording(resumeAfterLoss_ ? "Recording paused: no stream" : "", "");
        return;
    }
    // The file's name is long and said once in the message pane when recording starts; the
    // pane keeps to the running time, so the messages beside it keep their room.
    d_.showRecording("Recording " + Clock(std::chrono::steady_clock::now() - startedAt_),
                     "Recording to " + d_.capture.RecordingPath());
}

void CaptureCommands::OnGraphEvent(const GraphEvent& event)
{
    // Only remembered here; a later error replaces an earlier one, and OnTick says it if the
    // recording turns out to have ended.
    if (event.kind == GraphEvent::Kind::Error)
        lastError_ = event.text;
}

void CaptureCommands::OnStreamLost()
{
    // recording_ stays true through the loss, as the operator's wish still stands, and so the Stop
    // button stays visible.
    if (!recording_)
        return;
    // The recording's file is completed now; a new one starts when the stream comes back.
    resumeAfterLoss_ = true;
    // The flag above is set before this is posted; otherwise a tick in between could take the
    // completed file for a recording that ended by itself.
    OnGraph([](CVMR_Capture& capture) { capture.StopNetworkRecording(); }, [this] { UpdateIndicator(); });
    UpdateIndicator();
}

void CaptureCommands::OnStreamResumed()
{
    if (!resumeAfterLoss_)
        return;
    // Cleared before the start, so that a second report of the same return does not begin another
    // file.
    resumeAfterLoss_ = false;
    StartRecording("Stream resumed; recording to ", [this](bool started) {
        if (started)
            return;
        // Only a failed resumption ends the recording for the operator. On success the flag and
        // the buttons are already right, and the running time counts from the new file's start.
        recording_ = false;
        ShowButtons(false);
    });
}
