#pragma once

#include "IDevicesMenu.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// The Devices menu of a program without a window (vexo-ctl discover): the label of every entry
// the discovery passes append, by command id, as the window would show it. Nothing is checked or
// counted: such a program selects no device and runs no enumeration pass.
//
// Threading: any thread (the scan and browse workers append while the program reads).
class DeviceMenuLabels : public IDevicesMenu {
public:
    int ItemCount() override { return 0; }
    void RemoveFirstItem() override {}
    void AppendEntry(std::uint32_t commandId, const std::string& label) override;
    void RemoveEntry(std::uint32_t commandId) override;
    void CheckEntry(std::uint32_t, bool) override {}

    // The label of the entry, or none when no entry has that id.
    std::optional<std::string> Label(std::uint32_t commandId) const;

private:
    mutable std::mutex mutex_;
    std::map<std::uint32_t, std::string> labels_;
};
