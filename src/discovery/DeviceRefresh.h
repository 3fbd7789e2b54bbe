#pragma once

#include "CameraAdapters.h"
#include "DeviceKinds.h"
#include "DeviceList.h"
#include "IVideoDeviceEvents.h"
#include "SubnetScan.h"
#include "VideoCaptureDevices.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <mutex>
#include <vector>

class IDevicesMenu;
class IFrameServices;
class IPlayback;
class QSettings;

// Keeps the device list and the Devices menu in step with the cameras that exist, and turns a
// choice in the menu into the current device.
//
// Threading: EnumerateDevices and ScanNetworks run on the worker threads; SelectDevice,
// OnDeviceListReady, AddManualEntry and AddCameraByAddress (and the camera store they open) on
// the user-interface thread. The workers keep this
// object alive through a shared pointer; the menu and frame services it is given stay safe to
// call after the window is gone (they drop work for a window that no longer exists).
class DeviceRefresh {
public:
    // The message the enumeration pass posts when the list is ready.
    static constexpr int kDeviceListReadyMessage = 3024;
    // Device commands: every id the list hands out, from 32788 up to the frame's standard
    // commands (0xE000), so that no camera beyond the 21st is left unselectable.
    static constexpr std::uint32_t kLastSelectableId = 0xDFFF;

    // frame: where the enumeration pass posts the ready message; a program that only scans and
    // browses (no enumeration pass, no selection) needs none.
    explicit DeviceRefresh(std::shared_ptr<IDevicesMenu> menu, std::shared_ptr<IFrameServices> frame = nullptr);
    DeviceRefresh(const DeviceRefresh&) = delete;
    DeviceRefresh& operator=(const DeviceRefresh&) = delete;

    DeviceList& devices() { return devices_; }
    IDevicesMenu& menu() { return *menu_; }

    // Set once by the window before the workers start; used on the user-interface thread only.
    void SetPlayback(IPlayback* playback) { playback_ = playback; }
    // Addresses given on the command line (host byte order); added as manual entries once the
    // enumeration pass has emptied the list, the first of them then selected.
    void SetStartupCameras(std::vector<std::uint32_t> addresses);
    // Whether the enumeration pass plays the first camera (or the first startup camera); set
    // before the workers start (a recording opened at start leaves it off).
    void SetPlayAtStart(bool play) { playAtStart_ = play; }
    // Opens the store where cameras added by address are kept (see RememberedCameras); without
    // one nothing is kept or listed again. Set once before the workers start.
    using CameraStoreOpener = std::function<std::unique_ptr<QSettings>()>;
    void SetCameraStore(CameraStoreOpener open) { openCameraStore_ = std::move(open); }
    // Set once before the workers start: the subnet probe and the product reads of new scan
    // hits (rule P), both used on the scan worker only.
    void SetScanServices(std::shared_ptr<ISubnetProbe> probe, ProductTextReader readProduct);

    // Where the capture devices of the machine are read from (the enumeration pass and the
    // names of arriving devices); the machine's own by default. Set before the workers start.
    using CaptureDeviceSource = std::function<std::vector<VideoCaptureDevice>()>;
    void SetCaptureDeviceSource(CaptureDeviceSource source) { captureDevices_ = std::move(source); }
    // Set once before the workers start: the adapter table and the product and host-name reads
    // of camera adapters, used by the enumeration pass and the adapter plug workers.
    void SetAdapterServices(CameraAdapterServices services) { adapterServices_ = std::move(services); }
    const CameraAdapterServices& adapterServices() const { return adapterServices_; }

    // Worker thread 1: empties the list and the menu, lists local cameras, posts the ready message.
    void EnumerateDevices();
    // Worker thread 2: scans the networks of the machine's adapters and lists every camera that
    // answered and is not listed yet. Passes run one at a time (a scan started again waits).
    void ScanNetworks();

    // User-interface thread.
    void OnDeviceListReady();
    void SelectDevice(std::uint32_t menuId);
    // A capture device plugged in or out (user-interface thread): an IEEE-1394 camera of the
    // maker that arrives is listed, any listed device that goes is removed by its path (the
    // current one stops playing first).
    void OnDeviceChange(IVideoDeviceEvents::Change change, const std::string& interfaceName);
    // Appends a manual entry ("IR Camera (a.b.c.d)") and its menu entry; returns its menu id.
    std::uint32_t AddManualEntry(std::uint32_t hostOrderAddress);
    // The operator's Add Device: a camera already listed at that address is selected (and
    // played) instead of being listed twice; otherwise a manual entry is appended, not played,
    // and kept in the camera store for the next start. Returns the menu id of either.
    std::uint32_t AddCameraByAddress(std::uint32_t hostOrderAddress);

    static bool IsSelectableId(std::uint32_t id) { return id >= DeviceList::kFirstMenuId && id <= kLastSelectableId; }

private:
    // False when the hit's address is listed already.
    bool AddScanHit(const CCamera& hit);
    // Lists the kept cameras not listed yet, after everything else; returns their menu ids.
    std::vector<std::uint32_t> ListRememberedCameras();
    std::uint32_t ListedIdOfAddress(const std::string& address);

    std::shared_ptr<IDevicesMenu> menu_;
    std::shared_ptr<IFrameServices> frame_;
    DeviceList devices_;
    IPlayback* playback_ = nullptr;
    std::vector<std::uint32_t> startupCameras_;
    std::atomic<bool> playAtStart_{true};
    CameraStoreOpener openCameraStore_;
    CaptureDeviceSource captureDevices_ = &ListVideoCaptureDevices;
    std::shared_ptr<ISubnetProbe> probe_;
    ProductTextReader readProduct_;
    CameraAdapterServices adapterServices_;
    std::mutex scanPass_;  // one scan pass at a time; guards adapters_ and scanHits_
    AdapterList adapters_;
    ScanHitList scanHits_;
};
