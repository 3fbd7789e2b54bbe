#pragma once

#include <cstdint>
#include <string>

// The Devices popup of the main window, addressed by command id. May be called from any thread:
// the window applies each call on the user-interface thread, in the order the calls were made.
class IDevicesMenu {
public:
    virtual ~IDevicesMenu() = default;
    // Number of items in the popup, or -1 when it cannot be read.
    virtual int ItemCount() = 0;
    virtual void RemoveFirstItem() = 0;
    virtual void AppendEntry(std::uint32_t commandId, const std::string& label) = 0;
    virtual void RemoveEntry(std::uint32_t commandId) = 0;
    virtual void CheckEntry(std::uint32_t commandId, bool checked) = 0;
};
