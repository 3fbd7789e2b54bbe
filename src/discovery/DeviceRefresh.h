#pragma once

#include "DeviceList.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class IDevicesMenu;
class IFrameServices;
class IPlayback;

// Keeps the device list and the Devices menu in step with the cameras that exist, and turns a
// choice in the menu into the current device.
//
// Threading: EnumerateDevices and ScanNetworks run on the worker threads; SelectDevice,
// OnDeviceListReady and AddManualEntry on the user-interface thread. The workers keep this
// object alive through a shared pointer; the menu and frame services it is given stay safe to
// call after the window is gone (they drop work for a window that no longer exists).
class DeviceRefresh {
public:
    // The message the enumeration pass posts when the list is ready.
    static constexpr int kDeviceListReadyMessage = 3024;
    static constexpr std::uint32_t kLastSelectableId = 32808;

    DeviceRefresh(std::shared_ptr<IDevicesMenu> menu, std::shared_ptr<IFrameServices> frame);
    DeviceRefresh(const DeviceRefresh&) = delete;
    DeviceRefresh& operator=(const DeviceRefresh&) = delete;

    DeviceList& devices() { return devices_; }
    IDevicesMenu& menu() { return *menu_; }

    // Set once by the window before the workers start; used on the user-interface thread only.
    void SetPlayback(IPlayback* playback) { playback_ = playback; }
    // Addresses given on the command line (host byte order); added as manual entries once the
    // enumeration pass has emptied the list, the first of them then selected.
    void SetStartupCameras(std::vector<std::uint32_t> addresses);

    // Worker thread 1: empties the list and the menu, lists local cameras, posts the ready message.
    void EnumerateDevices();
    // Worker thread 2: scans the networks of the machine's adapters once.
    void ScanNetworks();

    // User-interface thread.
    void OnDeviceListReady();
    void SelectDevice(std::uint32_t menuId);
    // Appends a manual entry ("IR Camera (a.b.c.d)") and its menu entry; returns its menu id.
    std::uint32_t AddManualEntry(std::uint32_t hostOrderAddress);

    static bool IsSelectableId(std::uint32_t id) { return id >= DeviceList::kFirstMenuId && id <= kLastSelectableId; }

private:
    std::shared_ptr<IDevicesMenu> menu_;
    std::shared_ptr<IFrameServices> frame_;
    DeviceList devices_;
    IPlayback* playback_ = nullptr;
    std::vector<std::uint32_t> startupCameras_;
};
