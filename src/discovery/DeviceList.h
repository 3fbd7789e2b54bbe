#pragma once

#include "CDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class IDevicesMenu;

// The device list: every selectable camera, in insertion order, with the current device and
// the Devices-menu command ids.
//
// Threading: every walk, insertion and removal holds deviceLock (recursive, so a caller may hold
// it around several calls). The lock is never held by this class while it calls out, except for
// the menu removal and the current-device hook, which only post work to the user-interface
// thread. currentDevice is written under the lock; the user-interface thread reads it without.
//
// Removing the current device clears it at once, except where the source of the removal wants
// playback stopped first and a hook is there to do it: the record then stays current (held by
// the list, no longer listed) until the hook's owner has stopped playback and calls
// ClearRemovedCurrentDevice (see CurrentDeviceRemoval.h).
//
// Ownership: records are shared. The list holds each of its records; the record last made
// current is also held by the list until another record is made current, so the user-interface
// thread may finish what it is doing with the current device (a blocking exchange, a playback
// start) even when a worker removes that record meanwhile. Hold() gives any thread its own
// share of a listed record.
//
// Menu ids: an id handed out by AllocateMenuId stays reserved until the record holding it is
// deleted (or the id is given back with ReleaseMenuId), so two threads building records at
// the same time never get the same id.
class DeviceList {
public:
    static constexpr std::uint32_t kFirstMenuId = 32788;

    // Called under deviceLock when the current device is removed; stopPlayback tells whether
    // the source of the removal wants playback stopped as well (the device then stays current
    // until ClearRemovedCurrentDevice).
    using CurrentRemovedHook = std::function<void(bool stopPlayback)>;

    explicit DeviceList(IDevicesMenu& menu);
    ~DeviceList();
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    void SetCurrentRemovedHook(CurrentRemovedHook hook);

    // The lowest id from 32788 upward that no record holds and nobody has reserved.
    std::uint32_t AllocateMenuId();
    // Gives back an id of a record that is discarded without entering the list.
    void ReleaseMenuId(std::uint32_t id);

    // Appends a record; the caller appends its menu entry. Returns the record, now owned here.
    CDevice* Add(std::unique_ptr<CDevice> device);
    // First record for which the predicate holds, or none.
    CDevice* Find(const std::function<bool(const CDevice&)>& matches);
    CDevice* FindByMenuId(std::uint32_t menuId);
    // A share of a listed record (or of the record held as current), or none.
    std::shared_ptr<CDevice> Hold(const CDevice* device);
    // Removes the record and its menu entry, clears the current device when it was this record
    // (later, see above, when playback is to be stopped first), and deletes it. False when the
    // record is not in the list.
    bool Remove(CDevice* device, bool stopPlaybackIfCurrent = false);
    // Deletes every record.
    void Clear();

    // Calls visit for each record in list order while holding the lock.
    void ForEach(const std::function<void(CDevice&)>& visit);
    std::size_t Count();
    bool IsEmpty();

    CDevice* currentDevice() const { return currentDevice_; }
    // Makes a listed record (or none) current; false when the record is not in the list.
    bool SetCurrentDevice(CDevice* device);
    // The current device is a record that has left the list (its playback still to be stopped).
    bool IsCurrentDeviceRemoved();
    // Clears the current device when it has left the list; false when it is listed (another
    // device was made current meanwhile) or there is none.
    bool ClearRemovedCurrentDevice();

    std::recursive_mutex& deviceLock() { return deviceLock_; }

private:
    bool IsHeldLocked(std::uint32_t id) const;
    bool IsListedLocked(const CDevice* device) const;

    IDevicesMenu& menu_;
    CurrentRemovedHook currentRemoved_;
    std::recursive_mutex deviceLock_;
    std::vector<std::shared_ptr<CDevice>> devices_;
    std::shared_ptr<CDevice> currentHold_;  // the record last made current
    std::set<std::uint32_t> reservedIds_;
    std::atomic<CDevice*> currentDevice_{nullptr};
};
