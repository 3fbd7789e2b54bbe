#include "PlayerSession.h"

#include "AdapterNotifications.h"
#include "CaptureDeviceNotifier.h"
#include "CurrentDeviceRemoval.h"
#include "DeviceRefresh.h"
#include "DeviceTextRead.h"
#include "DiscoveryWorkers.h"
#include "NetworkDiscovery.h"
#include "PlaybackController.h"
#include "VideoDeviceMonitor.h"

PlayerSession::PlayerSession(PlayerSessionPorts ports, CameraSessionPorts cameraPorts,
                             CameraSessionSources cameraSources, PlayerSessionOptions options)
    : ports_(std::move(ports)), options_(std::move(options)),
      refresh_(std::make_shared<DeviceRefresh>(ports_.devicesMenu, ports_.frame)),
      workers_(std::make_unique<DiscoveryWorkers>())
{
    // One list for the Devices menu and for the graphs, so that every listed device can be played.
    std::function<std::vector<CaptureDeviceEntry>()> list = options_.captureDevices;
    if (!list)
        list = &ListCaptureDevices;
    refresh_->SetCaptureDeviceSource([list] { return AsVideoCaptureDevices(list()); });
    cameraSources.captureDevices = list;
    // The camera link finds the current device through the list while that exists (a weak hold:
    // the list's scan services hold the link).
    cameraSources.currentDevice = [refresh = std::weak_ptr(refresh_)]() -> CDevice* {
        const auto held = refresh.lock();
        return held ? held->devices().currentDevice() : nullptr;
    };
    cameraSources.holdCurrent = [refresh = refresh_.get()]() -> std::shared_ptr<CDevice> {
        CDevice* device = refresh->devices().currentDevice();
        return device != nullptr ? refresh->devices().Hold(device) : nullptr;
    };
    camera_ = std::make_unique<CameraSession>(std::move(cameraPorts), std::move(cameraSources));
    refresh_->SetPlayback(&camera_->playback());
    if (options_.networkDiscovery)
        UseNetworkDiscovery();
    refresh_->SetStartupCameras(std::move(options_.startupCameras));
    refresh_->SetPlayAtStart(options_.playAtStart);
    refresh_->SetCameraStore(std::move(options_.cameraStore));
    HandCurrentRemovalToUiThread(refresh_->devices(), ports_.frame,
                                 {[this] { camera_->playback().StopAfterRemoval(); }, ports_.currentRemoved});
}

PlayerSession::~PlayerSession()
{
    Quit();
}

void PlayerSession::UseNetworkDiscovery()
{
    const auto readProduct = [link = camera_->sharedLink()](CDevice& device, const std::string& path) {
        return ReadDeviceText(device, *link, path);
    };
    UseSubnetScan(*refresh_, readProduct);
    UseCameraAdapters(*refresh_, readProduct);
}

void PlayerSession::Start()
{
    if (options_.startWorkers && options_.networkDiscovery)
        workers_->Start(refresh_, DnsSdBrowseLoop(refresh_));
    else if (options_.startWorkers)
        workers_->Start(refresh_);
    // Plug and unplug notifications: camera adapters (rtnetlink) and capture devices (udev).
    if (options_.startWorkers && options_.networkDiscovery)
        adapterNotifications_ = WatchCameraAdapters(refresh_);
    captureNotify_ = std::make_unique<CaptureDeviceNotifier>(
        options_.openDeviceEvents ? options_.openDeviceEvents() : VideoDeviceMonitor::Open(),
        [this](IVideoDeviceEvents::Change change, const VideoCaptureDevice& device) {
            refresh_->OnDeviceChange(change, device.devicePath);
        },
        nullptr);
}

void PlayerSession::SelectDevice(std::uint32_t menuId)
{
    camera_->OnDeviceSelected();
    refresh_->SelectDevice(menuId);
}

bool PlayerSession::ScanAgain()
{
    return workers_->ScanAgain(refresh_);
}

void PlayerSession::Quit()
{
    if (quit_)
        return;
    quit_ = true;
    adapterNotifications_.reset();
    captureNotify_.reset();
    workers_->ClearRunning();
    camera_->Quit();
    workers_->Stop();
}
