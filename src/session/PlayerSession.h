#pragma once

#include "CameraSession.h"
#include "CaptureDevices.h"
#include "DeviceBinding.h"
#include "IVideoDeviceEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class AdapterNotifications;
class CaptureDeviceNotifier;
class DeviceRefresh;
class DiscoveryWorkers;
class IDevicesMenu;
class IFrameServices;
class QSettings;

struct PlayerSessionOptions {
    // Manual entries added after the enumeration pass, the first one then selected.
    std::vector<std::uint32_t> startupCameras;
    // Opens the store that keeps cameras added by address for the next start; none keeps
    // nothing (tests of the bare window leave the user's settings alone).
    std::function<std::unique_ptr<QSettings>()> cameraStore;
    // Opens the store the camera wall is kept in (SavedWall); none keeps nothing.
    std::function<std::unique_ptr<QSettings>()> wallStore;
    // Start the discovery workers (tests of the bare window may leave them off).
    bool startWorkers = true;
    // Play the first camera found (or given) at start; off when a recording is opened at start.
    bool playAtStart = true;
    // Probe and browse the machine's networks (subnet scan, DNS-SD). Tests that run in the
    // machine's own network namespace switch it off: discovery traffic belongs inside test
    // namespaces only.
    bool networkDiscovery = true;
    // Where the local capture devices are listed from (the start-up list, the names of arriving
    // devices, the device a graph opens); the machine's own when empty. Tests list a
    // test-pattern camera here.
    std::function<std::vector<CaptureDeviceEntry>()> captureDevices;
    // Opens the plug and unplug events of capture devices; the machine's udev when empty. A
    // function that returns none leaves the player without them.
    std::function<std::unique_ptr<IVideoDeviceEvents>()> openDeviceEvents;
};

// The window's side of the player session.
struct PlayerSessionPorts {
    std::shared_ptr<IDevicesMenu> devicesMenu;
    std::shared_ptr<IFrameServices> frame;
    // The last step after the current device went, on the user-interface thread (the window
    // disables its format boxes); playbackStopped tells whether its playback was stopped.
    std::function<void(bool playbackStopped)> currentRemoved;
};

// The program's one player session: the device list and its refresh (DeviceRefresh), the
// discovery workers (scan, DNS-SD), the plug notifications of camera adapters and capture
// devices, and the camera sessions: the main one follows the current device and hears of every
// selection (the single view, or the focused tile of the camera wall); the others (the wall's
// other tiles) are pinned each to one camera by its identity (DeviceBinding). Making another
// session the main one (MakeMain) moves the current device to its camera without touching any
// graph. It knows no widget: the window reaches it through its commands and it reaches the window
// through the ports.
//
// Quitting (Quit, or the destructor): the notifications end, running is cleared, the camera
// sessions quit side by side (within two seconds), then the browse loop is given at most a second
// to end. A session removed while the program runs ends on a thread of its own (RemoveCamera), so
// that a camera that hangs never holds the window.
//
// Threading: user-interface thread only; the discovery workers keep the device refresh alive
// through a shared pointer and reach the window only through the ports, which post.
class PlayerSession {
public:
    // cameraSources: the settings the camera session reads (area, multicast, folders); its
    // current device and capture devices come from here.
    PlayerSession(PlayerSessionPorts ports, CameraSessionPorts cameraPorts, CameraSessionSources cameraSources,
                  PlayerSessionOptions options);
    ~PlayerSession();
    PlayerSession(const PlayerSession&) = delete;
    PlayerSession& operator=(const PlayerSession&) = delete;

    // Starts the discovery workers and the plug notifications, as the options say.
    void Start();
    // A device chosen in the Devices menu: the camera session hears of the new selection first
    // (reads asked for the camera before are dropped, held keys forgotten).
    void SelectDevice(std::uint32_t menuId);
    // Scans the networks again, unless a pass is under way or the workers were stopped.
    bool ScanAgain();
    // Ends the player's work (see above). Safe to call more than once.
    void Quit();

    DeviceRefresh& refresh() { return *refresh_; }
    DiscoveryWorkers& workers() { return *workers_; }
    // The main camera session: the one the window's commands go to.
    CameraSession& camera() { return *main_; }

    // A further camera session, pinned to the camera named by identity (see NamesCamera); it
    // plays nothing until PlayCamera.
    CameraSession& AddCamera(CameraSessionPorts ports, std::string identity);
    // Makes the session (one of this player's) the main one: the one before is pinned to its
    // camera, the current device becomes the session's camera (none when it is not listed) and
    // the Devices menu checks it; no graph is rebuilt.
    void MakeMain(CameraSession& session);
    // Pins a session that is not the main one to another camera and plays it (a tile's own menu).
    void PinCamera(CameraSession& session, std::string identity);
    // Plays the session's camera when it is listed; false when it is not.
    bool PlayCamera(CameraSession& session);
    // The device the session works with now, or none; its binding.
    CDevice* DeviceOf(CameraSession& session);
    DeviceBinding* BindingOf(CameraSession& session);
    // Ends and forgets a session that is not the main one: its work is cancelled here, the rest
    // (which may wait for a hung camera) runs on a thread of its own; gone runs on the
    // user-interface thread once the session is destroyed. False for the main session or one
    // not this player's.
    bool RemoveCamera(CameraSession& session, std::function<void()> gone);
    // Every camera session, the main one among them, in the order made.
    std::vector<CameraSession*> cameras() const;
    // Every half second: the stream watch and the recording of every session.
    void OnTick(std::int64_t nowMs);

private:
    struct HeldCamera {
        std::unique_ptr<CameraSession> session;
        std::shared_ptr<DeviceBinding> binding;
    };
    void UseNetworkDiscovery();
    std::unique_ptr<CameraSession> MakeCamera(CameraSessionPorts ports, const std::shared_ptr<DeviceBinding>& binding);
    HeldCamera* Find(const CameraSession& session);

    PlayerSessionPorts ports_;
    PlayerSessionOptions options_;
    bool quit_ = false;
    std::shared_ptr<DeviceRefresh> refresh_;
    std::unique_ptr<DiscoveryWorkers> workers_;
    CameraSessionSources sources_;  // the settings every camera session reads
    // Made after the list they read and gone before it.
    std::vector<HeldCamera> cameras_;
    CameraSession* main_ = nullptr;
    std::vector<std::thread> endings_;  // sessions removed, ending; joined at Quit
    std::unique_ptr<AdapterNotifications> adapterNotifications_;  // camera adapters plugged in and out
    std::unique_ptr<CaptureDeviceNotifier> captureNotify_;        // capture devices plugged in and out
};
