/*
 * Saves snapshots and runs recordings for the current camera, and tells each outcome in the status
 * text. A local camera records through a graph rebuilt with a file path and goes back to a rebuilt
 * preview graph afterwards; a network camera keeps its stream and has recording switched on and
 * off beside it. recording_ holds what the operator asked for, while the capture object knows
 * whether a file is being written: OnTick compares the two to notice a recording that ended by
 * itself. resumeAfterLoss_ marks the gap between a lost stream and its return, when the two may
 * differ.
 */
#include "CaptureCommands.h"

#include "AtomicFile.h"
#include "CDevice.h"
#include "CVMR_Capture.h"
#include "CaptureFileName.h"
#include "CaptureFolder.h"
#include "CommandIds.h"
#include "FrameRateControl.h"
#include "ICameraWriter.h"
#include "IFormatBar.h"
#include "IFrameServices.h"
#include "IToolBarState.h"

#include <cstdio>
#include <filesystem>

namespace {

std::string Clock(std::chrono::steady_clock::duration length)
{
    // Fractions of a second are cut off and the hours do not wrap: 3725.9 s gives 01:02:05, and
    // 100 hours give 100:00:00.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(length).count();
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

bool Exists(const std::string& path)
{
    // The overload with an error code does not throw; a path that cannot be examined counts as not
    // existing, so its name is taken as free.
    std::error_code error;
    return std::filesystem::exists(path, error);
}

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
    // Reached when the build itself succeeded but RunBuiltGraph returned false.
    return "the recording graph cannot be run";
}

}  // namespace

CaptureCommands::CaptureCommands(Dependencies dependencies) : d_(std::move(dependencies)) {}

std::tm CaptureCommands::LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's own structure, where std::localtime would use a shared one.
    localtime_r(&now, &local);
    return local;
}

void CaptureCommands::OnSnapshot()
{
    if (d_.camera.currentDevice() == nullptr)
        return;
    const CaptureFolders folders = d_.folders();
    if (const std::string problem = PrepareCaptureFolder(folders.snapshotPath, folders.picturesDefault);
        !problem.empty()) {
        d_.frame.SetStatusText("Snapshot not saved: " + problem);
        return;
    }
    // A second snapshot within the same second gets its own name, for its bitmap and its PNG.
    const std::string path =
        FreeSnapshotPath(CaptureFilePath(folders.snapshotPath, CaptureFileName(d_.localTime(), ".bmp")), &Exists);
    const std::optional<std::vector<std::uint8_t>> file = d_.capture.SnapshotFile();
    if (!file) {
        d_.frame.SetStatusText("Snapshot not saved: there is no picture yet");
        return;
    }
    // The bitmap goes first: if the raw values then fail to be written, the bitmap stays and the
    // message names both outcomes.
    if (const std::string reason = WriteFileAtomically(path, *file); !reason.empty()) {
        d_.frame.SetStatusText("Snapshot not saved as " + path + ": " + reason);
        return;
    }
    // IR raw: the counts themselves beside the picture, without loss.
    if (const std::optional<std::vector<std::uint8_t>> raw = d_.capture.RawSnapshotFile()) {
        const std::string rawPath = RawSnapshotPath(path);
        if (const std::string reason = WriteFileAtomically(rawPath, *raw); !reason.empty()) {
            d_.frame.SetStatusText("Snapshot saved as " + path + ", its 16-bit values not saved as " + rawPath + ": " +
                                   reason);
            return;
        }
        d_.frame.SetStatusText("Snapshot saved as " + path + " and " + rawPath);
        return;
    }
    d_.frame.SetStatusText("Snapshot saved as " + path);
}

std::int32_t CaptureCommands::SelectedFormatIndex() const
{
    // The result is the number stored with the entry, not its row: row 2 holding 5 gives 5. With
    // nothing selected it is -1.
    const int entry = d_.formatBar.SelectedIndex(FormatBox::VideoFormat);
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
    if (device == nullptr || recording_)
        return;
    // StartRecording has already told the reason for a failure, so the flag and the buttons simply
    // stay as they were.
    if (!StartRecording("Recording to "))
        return;
    recording_ = true;
    ShowButtons(true);
}

// Opens a new file for both the operator's start and the return of a lost stream; saying is the
// text put before the path. It leaves recording_ and the buttons to its callers, which treat a
// failure differently.
bool CaptureCommands::StartRecording(const std::string& saying)
{
    const CDevice* device = d_.camera.currentDevice();
    const CaptureFolders folders = d_.folders();
    if (const std::string problem = PrepareCaptureFolder(folders.videoPath, folders.videosDefault);
        !problem.empty()) {
        d_.frame.SetStatusText("Recording not started: " + problem);
        return false;
    }
    const char* extension = device->isLocal ? ".avi" : ".mkv";
    const std::string path =
        FreeFilePath(CaptureFilePath(folders.videoPath, CaptureFileName(d_.localTime(), extension)), &Exists);
    // Cleared before the start, so that OnTick cannot give an earlier recording's error as the
    // reason this one ended.
    lastError_.clear();
    // Set anew for each file: after a stream loss the running time begins again at 00:00:00
    // instead of adding up.
    startedAt_ = std::chrono::steady_clock::now();
    if (device->isLocal) {
        // Read once, so that the preview restored after a failure uses the same format as the
        // recording attempt.
        const std::int32_t index = SelectedFormatIndex();
        d_.capture.StopGraph();
        const VideoResult built = d_.capture.BuildCaptureGraph(device->devicePath, d_.view, index, path);
        if (Failed(built) || !RunBuiltGraph()) {
            // The message is fetched before ShowPreview builds another graph, so it belongs to the
            // recording attempt.
            const std::string problem = RecordingBuildProblem(built, d_.capture.LastMessage());
            ShowPreview(*device, index);
            d_.frame.SetStatusText("Recording not started: " + problem);
            return false;
        }
    } else if (!d_.capture.StartNetworkRecording(path)) {
        d_.frame.SetStatusText("Recording not started: the camera's stream is not playing");
        return false;
    }
    d_.frame.SetStatusText(saying + path);
    UpdateIndicator();
    return true;
}

void CaptureCommands::OnStopCapture()
{
    const CDevice* device = d_.camera.currentDevice();
    if (device == nullptr)
        return;
    // Asked for before the recording is stopped; an empty path means there is no file to report,
    // and the status text is left alone.
    const std::string path = d_.capture.RecordingPath();
    recording_ = false;
    // Stopping during a stream loss also cancels the restart that OnStreamResumed would make.
    resumeAfterLoss_ = false;
    NetworkRecording::Ending ending = NetworkRecording::Ending::Complete;
    // For a local camera, ShowPreview stops the recording graph, and the ending stays Complete;
    // the no-picture message can come just from a network recording.
    if (device->isLocal)
        ShowPreview(*device, SelectedFormatIndex());
    else
        ending = d_.capture.StopNetworkRecording();
    ShowButtons(false);
    if (!path.empty())
        d_.frame.SetStatusText(ending == NetworkRecording::Ending::NoPicture ? kNoPictureArrived
                                                                             : "Recording saved as " + path);
    UpdateIndicator();
}

bool CaptureCommands::RunBuiltGraph()
{
    // A graph that is built or stopped is started here; in other states, or without media control,
    // success means that it is running already.
    const auto state = d_.capture.state();
    if (d_.capture.mediaControl && (state == CVMR_Capture::Built || state == CVMR_Capture::Stopped))
        return d_.capture.StartStream();
    return state == CVMR_Capture::Running;
}

void CaptureCommands::ShowPreview(const CDevice& device, std::int32_t formatIndex)
{
    d_.capture.StopGraph();
    d_.capture.BuildPreviewGraph(device.devicePath, d_.view, formatIndex);
    RunBuiltGraph();
    d_.frameRates.FillFrameRateBox();
}

void CaptureCommands::OnTick()
{
    // While a lost stream is awaited, recording_ is true with no file being written, and that must
    // not count as an ending.
    if (recording_ && !resumeAfterLoss_ && !d_.capture.IsRecording()) {
        // The recording ended without the operator: the file was completed where it could be.
        recording_ = false;
        ShowButtons(false);
        // An error text kept by OnGraphEvent is the most exact reason, so it comes before the
        // ending's own kind.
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
    // The callback is optional; without it there is no indicator to update.
    if (!d_.showRecording)
        return;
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
    // Kept for OnTick, which reports it if the recording has ended; a later error replaces an
    // earlier one.
    if (event.kind == GraphEvent::Kind::Error)
        lastError_ = event.text;
}

void CaptureCommands::OnStreamLost()
{
    if (!recording_)
        return;
    // The recording's file is completed now; a new one starts when the stream comes back.
    resumeAfterLoss_ = true;
    // recording_ stays true and the buttons stay as they are, so the operator can still stop
    // during the gap.
    d_.capture.StopNetworkRecording();
    UpdateIndicator();
}

void CaptureCommands::OnStreamResumed()
{
    if (!resumeAfterLoss_)
        return;
    resumeAfterLoss_ = false;
    // If the new file cannot be started, the recording is given up: with both flags false, a later
    // resume does nothing.
    if (!StartRecording("Stream resumed; recording to ")) {
        recording_ = false;
        ShowButtons(false);
    }
}
