#include "PlaybackController.h"

#include "CDevice.h"
#include "CVMR_Capture.h"
#include "CommandIds.h"
#include "FrameRateControl.h"
#include "ICameraWriter.h"
#include "IFormatBar.h"
#include "IFrameServices.h"
#include "IToolBarState.h"
#include "IViewSizer.h"

namespace {

constexpr const char* kSupervisorPath = ".appl.supv.exec";
constexpr const char* kBeginLocalStream = "bt -b";

}  // namespace

PlaybackController::PlaybackController(Dependencies dependencies) : d_(std::move(dependencies)) {}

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

void PlaybackController::PlayLocal(const CDevice& device)
{
    d_.toolBar.SetButtonState(CommandId::StartCapture, ButtonState::Enabled);
    d_.toolBar.SetButtonState(CommandId::StopCapture, ButtonState::Hidden);
    StopRunningGraph();
    d_.capture.BuildPreviewGraph(device.devicePath, d_.view, -1);
    d_.camera.SetStringResource(kSupervisorPath, kBeginLocalStream);
    RefillFormatBox();
    d_.frameRates.FillFrameRateBox();
    FitWindowToVideo();
}

void PlaybackController::PlayNetwork(const CDevice& device)
{
    StopRunningGraph();
    // A failed build has shown its own message; the bar and the sizes follow what it left.
    d_.capture.BuildNetworkGraph(device.address, d_.view, d_.useMulticast(), -1);
    RefillFormatBox();
    d_.frameRates.FillFrameRateBox();
    ApplyOverlayIfWanted();
    FitWindowToVideo();
}

void PlaybackController::ApplyOverlayIfWanted()
{
    if (!d_.useArea())
        return;
    if (const std::optional<MeasurementBox> box = d_.readMeasurementBox())
        d_.capture.ShowAreaOverlay(d_.view, *box);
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
    if (d_.camera.currentDevice() == nullptr || !stopped_)
        return;
    PlaySelectedDevice();
    stopped_ = false;
}

void PlaybackController::OnStop()
{
    stopped_ = true;
    if (d_.camera.currentDevice() == nullptr)
        return;
    d_.capture.TogglePause();
    StopRunningGraph();
    d_.capture.TearDown();
}

void PlaybackController::StopAfterRemoval()
{
    stopped_ = true;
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
    if (device->isLocal) {
        d_.capture.BuildPreviewGraph(device->devicePath, d_.view, index);
        FitWindowToVideo();
    } else {
        d_.capture.BuildNetworkGraph(device->address, d_.view, d_.useMulticast(), index);
        ApplyOverlayIfWanted();
        FitWindowToVideo();
    }
    d_.frameRates.FillFrameRateBox();
}

void PlaybackController::OnComboCloseUp()
{
    d_.frame.FocusMainWindow();
}
