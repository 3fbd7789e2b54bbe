/*
 * Ties the device list, the discovery workers and the camera sessions together, and decides which
 * session the current device belongs to. A session finds its camera through a DeviceBinding: the
 * main session's binding follows the list's current device, the others are pinned to an identity,
 * and MakeMain swaps these roles. Sessions live on the heap, so main_ stays valid when cameras_
 * grows. The constructor wires the list to the main session, Start opens the event sources, and
 * Quit joins the threads that end sessions before the members are destroyed.
 */
#include "PlayerSession.h"

#include "AdapterNotifications.h"
#include "CameraIdentity.h"
#include "CDevice.h"
#include "IDevicesMenu.h"
#include "IFrameServices.h"
#include "CaptureDeviceNotifier.h"
#include "CurrentDeviceRemoval.h"
#include "DeviceRefresh.h"
#include "DeviceTextRead.h"
#include "DiscoveryWorkers.h"
#include "NetworkDiscovery.h"
#include "PlaybackController.h"
#include "VideoDeviceMonitor.h"

#include <algorithm>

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
    // Stored before the first MakeCamera, which copies sources_; a session made earlier would lack
    // the capture device list.
    sources_ = std::move(cameraSources);
    // The main session follows the current device; the camera link finds it through the list
    // while that exists (a weak hold: the list's scan services hold the link).
    auto binding = std::make_shared<DeviceBinding>(refresh_);
    cameras_.push_back({MakeCamera(std::move(cameraPorts), binding), binding});
    // Set before the lines below, since SetPlayback and UseNetworkDiscovery both go through main_.
    main_ = cameras_.back().session.get();
    refresh_->SetPlayback(&main_->playback());
    if (options_.networkDiscovery)
        UseNetworkDiscovery();
    refresh_->SetStartupCameras(std::move(options_.startupCameras));
    refresh_->SetPlayAtStart(options_.playAtStart);
    refresh_->SetCameraStore(std::move(options_.cameraStore));
    // The callback reads main_ when the removal happens, so after MakeMain it stops the session
    // that is main by then, not the one made here.
    HandCurrentRemovalToUiThread(refresh_->devices(), ports_.frame,
                                 {[this] { main_->playback().StopAfterRemoval(); }, ports_.currentRemoved});
}

PlayerSession::~PlayerSession()
{
    // A std::thread destroyed while joinable ends the program, so the threads in endings_ must be
    // joined before the members go. After an earlier Quit this returns at once.
    Quit();
}

void PlayerSession::UseNetworkDiscovery()
{
    // The link is captured once, at construction: the scans go on reading through the first
    // session's link even when MakeMain has made another session the main one.
    const auto readProduct = [link = main_->sharedLink()](CDevice& device, const std::string& path) {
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
    // Made whatever startWorkers says, unlike the steps above.
    captureNotify_ = std::make_unique<CaptureDeviceNotifier>(
        options_.openDeviceEvents ? options_.openDeviceEvents() : VideoDeviceMonitor::Open(),
        [this](IVideoDeviceEvents::Change change, const VideoCaptureDevice& device) {
            refresh_->OnDeviceChange(change, device.devicePath);
        },
        nullptr);
}

void PlayerSession::SelectDevice(std::uint32_t menuId)
{
    main_->OnDeviceSelected();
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
    // Set before the work below, so that a nested or later call returns at the check and does not
    // join the threads twice.
    quit_ = true;
    adapterNotifications_.reset();
    captureNotify_.reset();
    workers_->ClearRunning();
    // Side by side: each may wait for its camera up to the worker's bound.
    for (HeldCamera& held : cameras_)
        held.session->BeginQuit();
    // BeginQuit has already run on this thread for the whole list, so the sessions cancel their
    // work before the first join blocks. The raw pointers stay good because cameras_ is not
    // changed until the joins are done.
    std::vector<std::thread> finishing;
    for (HeldCamera& held : cameras_)
        finishing.emplace_back([session = held.session.get()] { session->FinishQuit(); });
    for (std::thread& thread : finishing)
        thread.join();
    // Nothing joins these threads earlier, so one that finished long ago is still joinable here.
    for (std::thread& thread : endings_)
        thread.join();
    endings_.clear();
    workers_->Stop();
}

std::unique_ptr<CameraSession> PlayerSession::MakeCamera(CameraSessionPorts ports,
                                                         const std::shared_ptr<DeviceBinding>& binding)
{
    // A copy, so that sources_ stays the pattern for later sessions. The two functions share
    // ownership of the binding and ask it at each call, so a new Pin or FollowCurrent takes effect
    // without remaking the session.
    CameraSessionSources sources = sources_;
    sources.currentDevice = [binding]() -> CDevice* { return binding->Device(); };
    sources.holdCurrent = [binding] { return binding->Hold(); };
    return std::make_unique<CameraSession>(std::move(ports), std::move(sources));
}

PlayerSession::HeldCamera* PlayerSession::Find(const CameraSession& session)
{
    // The pointer returned leads into cameras_, so it must not be kept across an AddCamera or
    // RemoveCamera.
    for (HeldCamera& held : cameras_)
        if (held.session.get() == &session)
            return &held;
    return nullptr;
}

CameraSession& PlayerSession::AddCamera(CameraSessionPorts ports, std::string identity)
{
    auto binding = std::make_shared<DeviceBinding>(refresh_, std::move(identity));
    // The identity was moved into the binding above, so it is read back from there.
    binding->Pin(binding->Identity());
    cameras_.push_back({MakeCamera(std::move(ports), binding), binding});
    return *cameras_.back().session;
}

void PlayerSession::MakeMain(CameraSession& session)
{
    HeldCamera* next = Find(session);
    HeldCamera* before = Find(*main_);
    if (next == nullptr)
        return;
    DeviceList& devices = refresh_->devices();
    CDevice* current = devices.currentDevice();
    if (next != before) {
        // Pinned before the current device changes, because this binding has followed it until
        // now. With A main and B pinned, MakeMain(B) first pins A to its own camera; done after
        // SetCurrentDevice, A would be pinned to B's camera. With no current device, A keeps the
        // identity its binding already had.
        before->binding->Pin(current != nullptr ? CameraIdentity(*current) : before->binding->Identity());
    } else if (current != nullptr || next->binding->Identity().empty()) {
        return;  // the main one already, with its camera current (or none named)
    }
    // Looked up while the binding still goes by its pin. Null when the camera is not listed: the
    // old menu entry is then unchecked and the list is left without a current device.
    CDevice* chosen = next->binding->FindPinned();
    if (current != nullptr)
        refresh_->menu().CheckEntry(current->menuId, false);
    devices.SetCurrentDevice(chosen);
    if (chosen != nullptr)
        refresh_->menu().CheckEntry(chosen->menuId, true);
    next->binding->FollowCurrent();
    main_ = next->session.get();
    refresh_->SetPlayback(&main_->playback());
}

void PlayerSession::PinCamera(CameraSession& session, std::string identity)
{
    HeldCamera* held = Find(session);
    if (held == nullptr || held->session.get() == main_)
        return;
    // Stopped while the binding still names the old camera, and pinned afterwards. If the new
    // camera is not listed, PlayCamera returns false, which is ignored here: the session stays
    // pinned to it without playing.
    session.playback().OnStop();
    session.OnDeviceSelected();
    held->binding->Pin(std::move(identity));
    PlayCamera(session);
}

bool PlayerSession::PlayCamera(CameraSession& session)
{
    HeldCamera* held = Find(session);
    if (held == nullptr || held->binding->Device() == nullptr)
        return false;
    session.playback().PlaySelectedDevice();
    session.playback().SetStopped(false);
    // True means that the device was listed and play was asked for, not that video runs; the build
    // happens later on the worker.
    return true;
}

CDevice* PlayerSession::DeviceOf(CameraSession& session)
{
    HeldCamera* held = Find(session);
    return held != nullptr ? held->binding->Device() : nullptr;
}

DeviceBinding* PlayerSession::BindingOf(CameraSession& session)
{
    HeldCamera* held = Find(session);
    return held != nullptr ? held->binding.get() : nullptr;
}

bool PlayerSession::RemoveCamera(CameraSession& session, std::function<void()> gone)
{
    const auto found = std::find_if(cameras_.begin(), cameras_.end(),
                                    [&session](const HeldCamera& held) { return held.session.get() == &session; });
    if (found == cameras_.end() || &session == main_)
        return false;
    // Moved out before the erase, so that the session outlives its entry and can still be told to
    // quit.
    std::shared_ptr<CameraSession> ending(std::move(found->session));
    cameras_.erase(found);
    ending->BeginQuit();
    // The session is destroyed on this thread (its telnet channel lives here), once its worker and
    // graph have ended on the thread below.
    endings_.emplace_back([ending, frame = ports_.frame, gone = std::move(gone)]() mutable {
        ending->FinishQuit();
        // Moving ending leaves the finishing thread without a share, and the local one in
        // RemoveCamera is gone by the time a posted call runs on this same thread. The reset is
        // therefore the last release and runs the destructor, before gone is called.
        frame->PostToUiThread([ending = std::move(ending), gone = std::move(gone)]() mutable {
            ending.reset();
            if (gone)
                gone();
        });
    });
    return true;
}

std::vector<CameraSession*> PlayerSession::cameras() const
{
    std::vector<CameraSession*> all;
    for (const HeldCamera& held : cameras_)
        all.push_back(held.session.get());
    return all;
}

void PlayerSession::OnTick(std::int64_t nowMs)
{
    // A session's tick must not add or remove a camera, as that would invalidate this loop over
    // cameras_.
    for (HeldCamera& held : cameras_)
        held.session->OnTick(nowMs);
}
