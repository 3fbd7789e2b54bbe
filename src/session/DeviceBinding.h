#pragma once

#include <memory>
#include <mutex>
#include <string>

class CDevice;
class DeviceRefresh;

// Which listed camera a camera session works with: the device current in the Devices menu (the
// session the window's commands go to), or one camera pinned by its identity (a tile of the
// camera wall that is not focused; see CameraIdentity and NamesCamera). A pinned camera that is
// not listed (not found yet, or gone) gives no device: its session shows nothing and plays it when
// it appears. Switching between the two never touches the session's graph.
//
// Threading: any thread (the camera link asks from the scan worker too); the identity is guarded.
// The list is held weakly, so that a binding outliving the player session gives no device.
class DeviceBinding {
public:
    explicit DeviceBinding(std::weak_ptr<DeviceRefresh> refresh, std::string identity = {});

    // Follows the current device; the identity pinned before is kept (see Identity).
    void FollowCurrent();
    // Pins the session to the camera named by identity.
    void Pin(std::string identity);
    bool FollowsCurrent() const;
    // The identity pinned last (empty when never pinned).
    std::string Identity() const;

    // The record worked with now, or none.
    CDevice* Device() const;
    // The listed record the identity names, whether followed or not; none when it is not listed.
    CDevice* FindPinned() const;
    // A share of it (user-interface thread), or none.
    std::shared_ptr<CDevice> Hold() const;

private:
    std::weak_ptr<DeviceRefresh> refresh_;
    mutable std::mutex mutex_;
    bool followsCurrent_ = false;
    std::string identity_;
};
