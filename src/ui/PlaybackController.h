#pragma once

#include "IPlayback.h"
#include "MeasurementBox.h"

#include <functional>
#include <optional>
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
// serves Play, Stop and the change of video format.
//
// User-interface thread only; the graph builds and the camera reads block it.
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
        std::function<std::optional<MeasurementBox>()> readMeasurementBox;
    };

    explicit PlaybackController(Dependencies dependencies);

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

private:
    void PlayLocal(const CDevice& device);
    void PlayNetwork(const CDevice& device);
    void RefillFormatBox();
    void StopRunningGraph();
    void ApplyOverlayIfWanted();
    // Sizes the window so the view shows the video at ScaleForView of its size.
    void FitWindowToVideo();

    Dependencies d_;
    bool stopped_ = true;
};
