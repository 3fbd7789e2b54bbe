/*
 * Owns the device records and the menu ids, and tracks which record is current, all under one
 * lock. An id is reserved first, set on a record that is then added, and freed when the record is
 * removed or the list cleared. The current record can leave the list while playback still uses it:
 * currentHold_ keeps it alive, and currentDevice_ may go on pointing at it until the owner of the
 * hook has stopped playback and calls ClearRemovedCurrentDevice.
 */
#include "DeviceList.h"

#include "IDevicesMenu.h"

#include <algorithm>

DeviceList::DeviceList(IDevicesMenu& menu) : menu_(menu) {}

DeviceList::~DeviceList() = default;

void DeviceList::SetCurrentRemovedHook(CurrentRemovedHook hook)
{
    std::lock_guard lock(deviceLock_);
    currentRemoved_ = std::move(hook);
}

bool DeviceList::IsHeldLocked(std::uint32_t id) const
{
    if (reservedIds_.count(id) != 0)
        return true;
    return std::any_of(devices_.begin(), devices_.end(),
                       [id](const auto& device) { return device->menuId == id; });
}

std::uint32_t DeviceList::AllocateMenuId()
{
    // One hold of the lock around search and reservation: no other thread can take the same
    // candidate in between.
    std::lock_guard lock(deviceLock_);
    std::uint32_t candidate = kFirstMenuId;
    while (IsHeldLocked(candidate))
        ++candidate;
    // The reservation covers the time before the id's record is in the list. Freed ids are used
    // again, since the search starts at the lowest.
    reservedIds_.insert(candidate);
    return candidate;
}

void DeviceList::ReleaseMenuId(std::uint32_t id)
{
    std::lock_guard lock(deviceLock_);
    reservedIds_.erase(id);
}

CDevice* DeviceList::Add(std::unique_ptr<CDevice> device)
{
    std::lock_guard lock(deviceLock_);
    devices_.push_back(std::move(device));
    return devices_.back().get();
}

CDevice* DeviceList::Find(const std::function<bool(const CDevice&)>& matches)
{
    std::lock_guard lock(deviceLock_);
    for (const auto& device : devices_)
        if (matches(*device))
            return device.get();
    return nullptr;
}

CDevice* DeviceList::FindByMenuId(std::uint32_t menuId)
{
    return Find([menuId](const CDevice& device) { return device.menuId == menuId; });
}

// Compares pointers without reading through device, so the argument may point to a record that is
// gone. The second test finds a current record already removed from the list.
std::shared_ptr<CDevice> DeviceList::Hold(const CDevice* device)
{
    std::lock_guard lock(deviceLock_);
    for (const auto& held : devices_)
        if (held.get() == device)
            return held;
    if (currentHold_.get() == device)
        return currentHold_;
    return nullptr;
}

bool DeviceList::Remove(CDevice* device, bool stopPlaybackIfCurrent)
{
    std::lock_guard lock(deviceLock_);
    auto found = std::find_if(devices_.begin(), devices_.end(),
                              [device](const auto& held) { return held.get() == device; });
    if (found == devices_.end())
        return false;
    // Kept alive here because the menu call and the test against currentDevice_ still need the
    // record after the erase.
    std::shared_ptr<CDevice> removed = std::move(*found);
    devices_.erase(found);
    if (removed->menuId != 0) {
        menu_.RemoveEntry(removed->menuId);
        reservedIds_.erase(removed->menuId);
    }
    if (currentDevice_ == removed.get()) {
        // Playback to stop: stop, then clear, then disable, all on the hook owner's thread.
        const bool clearedLater = stopPlaybackIfCurrent && currentRemoved_;
        if (currentRemoved_)
            currentRemoved_(stopPlaybackIfCurrent);
        if (!clearedLater)
            currentDevice_ = nullptr;
    }
    return true;
}

void DeviceList::Clear()
{
    std::lock_guard lock(deviceLock_);
    // Ids reserved for records not yet added stay reserved.
    for (const auto& device : devices_)
        reservedIds_.erase(device->menuId);
    devices_.clear();
    currentDevice_ = nullptr;
}

void DeviceList::ForEach(const std::function<void(CDevice&)>& visit)
{
    std::lock_guard lock(deviceLock_);
    for (const auto& device : devices_)
        visit(*device);
}

std::size_t DeviceList::Count()
{
    std::lock_guard lock(deviceLock_);
    return devices_.size();
}

bool DeviceList::IsEmpty()
{
    return Count() == 0;
}

bool DeviceList::IsListedLocked(const CDevice* device) const
{
    return std::any_of(devices_.begin(), devices_.end(), [device](const auto& held) { return held.get() == device; });
}

bool DeviceList::IsCurrentDeviceRemoved()
{
    std::lock_guard lock(deviceLock_);
    return currentDevice_ != nullptr && !IsListedLocked(currentDevice_);
}

bool DeviceList::ClearRemovedCurrentDevice()
{
    std::lock_guard lock(deviceLock_);
    // Checked again because another device may have been selected since the removal; that choice
    // must not be cleared.
    if (currentDevice_ == nullptr || IsListedLocked(currentDevice_))
        return false;
    currentDevice_ = nullptr;
    return true;
}

bool DeviceList::SetCurrentDevice(CDevice* device)
{
    std::lock_guard lock(deviceLock_);
    if (device == nullptr) {
        // The hold stays: a caller up the stack may still be working with the record.
        currentDevice_ = nullptr;
        return true;
    }
    auto found = std::find_if(devices_.begin(), devices_.end(),
                              [device](const auto& held) { return held.get() == device; });
    if (found == devices_.end())
        return false;
    // Replacing the hold lets go of the previous record, which may be destroyed here if it had
    // left the list.
    currentHold_ = *found;
    currentDevice_ = device;
    return true;
}
