/*
 * Stores labels in a map under one mutex: appending an id again replaces its label, removing an
 * unknown id does nothing, and a lookup returns a copy that later removals cannot touch.
 */
#include "DeviceMenuLabels.h"

void DeviceMenuLabels::AppendEntry(std::uint32_t commandId, const std::string& label)
{
    std::lock_guard lock(mutex_);
    labels_[commandId] = label;
}

void DeviceMenuLabels::RemoveEntry(std::uint32_t commandId)
{
    std::lock_guard lock(mutex_);
    labels_.erase(commandId);
}

std::optional<std::string> DeviceMenuLabels::Label(std::uint32_t commandId) const
{
    std::lock_guard lock(mutex_);
    const auto found = labels_.find(commandId);
    return found == labels_.end() ? std::nullopt : std::optional(found->second);
}
