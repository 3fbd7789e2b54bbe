#pragma once

#include "CameraSession.h"
#include "CaptureDevices.h"
#include "IVideoDeviceEvents.h"

#include <cstdint>
#include <functional>
#include <memory>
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
// devices, and the camera session of the current device, which it tells of every selection. It
// knows no widget: the window reaches it through its commands and it reaches the window through
// the ports.
//
// Quitting (Quit, or the destructor): the notifications end, running is cleared, the camera
// session quits (within two seconds), then the browse loop is given at most a second to end.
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
    CameraSession& camera() { return *camera_; }

private:
    void UseNetworkDiscovery();

    PlayerSessionPorts ports_;
    PlayerSessionOptions options_;
    bool quit_ = false;
    std::shared_ptr<DeviceRefresh> refresh_;
    std::unique_ptr<DiscoveryWorkers> workers_;
    // Made after the list it reads and gone before it.
    std::unique_ptr<CameraSession> camera_;
    std::unique_ptr<AdapterNotifications> adapterNotifications_;  // camera adapters plugged in and out
    std::unique_ptr<CaptureDeviceNotifier> captureNotify_;        // capture devices plugged in and out
};
