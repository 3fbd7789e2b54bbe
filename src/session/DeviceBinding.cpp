/*
 * Resolves a session's choice of camera to a listed record anew on each call, so a camera that
 * leaves or joins the list is noticed at the next lookup. The mutex guards only the mode and the
 * identity.
 */
#include "DeviceBinding.h"

#include "CameraIdentity.h"
#include "DeviceRefresh.h"
#include "SavedWall.h"

// An empty identity starts out following the current device. followsCurrent_ is declared before
// identity_, so the empty test reads the argument before it is moved from.
DeviceBinding::DeviceBinding(std::weak_ptr<DeviceRefresh> refresh, std::string identity)
    : refresh_(std::move(refresh)), followsCurrent_(identity.empty()), identity_(std::move(identity))
{
}

void DeviceBinding::FollowCurrent()
{
    std::lock_guard lock(mutex_);
    followsCurrent_ = true;
}

void DeviceBinding::Pin(std::string identity)
{
    std::lock_guard lock(mutex_);
    followsCurrent_ = false;
    identity_ = std::move(identity);
}

bool DeviceBinding::FollowsCurrent() const
{
    std::lock_guard lock(mutex_);
    return followsCurrent_;
}

std::string DeviceBinding::Identity() const
{
    std::lock_guard lock(mutex_);
    return identity_;
}

CDevice* DeviceBinding::Device() const
{
    const auto refresh = refresh_.lock();
    if (!refresh)
        return nullptr;
    bool follows = false;
    std::string identity;
    {
        // The lock ends with this block because FindPinned locks the same non-recursive mutex
        // through Identity; holding it longer would deadlock.
        std::lock_guard lock(mutex_);
        follows = followsCurrent_;
        identity = identity_;
    }
    if (follows)
        return refresh->devices().currentDevice();
    return FindPinned();
}

CDevice* DeviceBinding::FindPinned() const
{
    const auto refresh = refresh_.lock();
    const std::string identity = Identity();
    if (!refresh || identity.empty())
        return nullptr;
    return refresh->devices().Find([&identity](const CDevice& device) {
        return NamesCamera(identity, CameraIdentity(device), device.address.get(), device.devicePath);
    });
}

std::shared_ptr<CDevice> DeviceBinding::Hold() const
{
    // Locked before the lookup so that the list cannot be destroyed between finding the raw
    // pointer and taking a share of it.
    const auto refresh = refresh_.lock();
    CDevice* device = Device();
    return refresh && device != nullptr ? refresh->devices().Hold(device) : nullptr;
}
