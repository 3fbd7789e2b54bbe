#pragma once

#include "FcpFrame.h"
#include "LockedDeviceNode.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The few calls of the kernel's firewire-cdev interface (linux/firewire-cdev.h) that FCP needs,
// on the device file of one node of the bus. Each is one ioctl or one read; what they mean
// for FCP is decided by FirewireFcp. Tests put a fake kernel here. Results: 0 or the negative
// errno.
//
// Threading: an object is used by one thread at a time.
class IFirewireCdev {
public:
    virtual ~IFirewireCdev() = default;
    // FW_CDEV_IOC_GET_INFO: the node's ID and the bus generation (and starts bus-reset events).
    virtual int GetBus(FcpBus& bus) = 0;
    // FW_CDEV_IOC_ALLOCATE of the FCP response register of this machine (shared with others).
    virtual int AllocateResponseRegister() = 0;
    // FW_CDEV_IOC_SEND_REQUEST: a block write of data to offset at the node in generation.
    virtual int SendWriteBlock(std::uint64_t offset, std::span<const std::uint8_t> data, std::uint32_t generation,
                               std::uint64_t closure) = 0;
    // FW_CDEV_IOC_SEND_RESPONSE with RCODE_COMPLETE and no data: releases an incoming request.
    virtual int SendResponse(std::uint32_t handle) = 0;
    // Waits at most wait for the next event and reads it. -ETIMEDOUT when none came.
    virtual int ReadEvent(std::vector<std::uint8_t>& event, std::chrono::milliseconds wait) = 0;
};

// The device file /dev/fwN, open and held under its advisory lock (LockedDeviceNode) for the
// life of the object: one exchange with the camera at a time among our programs.
//
// Threading: one thread at a time.
class FirewireCdev : public IFirewireCdev {
public:
    static std::unique_ptr<FirewireCdev> Open(const std::string& node, int& status);

    int GetBus(FcpBus& bus) override;
    int AllocateResponseRegister() override;
    int SendWriteBlock(std::uint64_t offset, std::span<const std::uint8_t> data, std::uint32_t generation,
                       std::uint64_t closure) override;
    int SendResponse(std::uint32_t handle) override;
    int ReadEvent(std::vector<std::uint8_t>& event, std::chrono::milliseconds wait) override;

private:
    explicit FirewireCdev(LockedDeviceNode node) : node_(std::move(node)) {}
    LockedDeviceNode node_;  // closing it also gives back the address range
};
