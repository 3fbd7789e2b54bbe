#pragma once

#include "IExtensionUnit.h"
#include "LockedDeviceNode.h"

#include <cstdint>
#include <memory>
#include <string>

// The extension unit of a USB video camera through the kernel's UVCIOC_CTRL_QUERY on the
// camera's V4L2 node. The node stays open and locked (LockedDeviceNode) for the life of the
// object: one object per exchange keeps the camera's answer with the program that asked.
//
// Threading: one thread at a time; different objects may live on different threads.
class UvcExtensionUnit : public IExtensionUnit {
public:
    // Opens node and takes its lock. None on failure with status the negative errno
    // (-ENOENT, -EACCES, -EBUSY...).
    static std::unique_ptr<UvcExtensionUnit> Open(const std::string& node, std::uint8_t unitId, int& status);

    int Query(std::uint8_t request, std::uint8_t selector, std::span<std::uint8_t> data) override;

private:
    UvcExtensionUnit(LockedDeviceNode node, std::uint8_t unitId) : node_(std::move(node)), unitId_(unitId) {}
    LockedDeviceNode node_;
    std::uint8_t unitId_;
};
