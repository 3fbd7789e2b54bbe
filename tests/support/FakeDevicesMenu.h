/*
 * Keeps the popup's entries in a vector in display order, starting with one separator, and lets a
 * test read them back as a copy. Each method takes the same mutex, so single calls are atomic, but
 * a sequence such as counting and then removing is not. A test can also make the count fail while
 * the other calls go on working.
 */
#pragma once

#include "IDevicesMenu.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

// Records the Devices popup as a list of entries; safe to call from several threads.
class FakeDevicesMenu : public IDevicesMenu {
public:
    struct Entry {
        std::uint32_t id = 0;  // 0 for the separator
        std::string label;
        bool checked = false;
    };

    FakeDevicesMenu() { entries_.push_back({}); }  // the popup starts with one separator

    int ItemCount() override
    {
        std::lock_guard lock(mutex_);
        // -1 stands for a menu that cannot be read, which differs from 0 for an empty one.
        return unreadable_ ? -1 : static_cast<int>(entries_.size());
    }
    void RemoveFirstItem() override
    {
        std::lock_guard lock(mutex_);
        if (!entries_.empty())
            entries_.erase(entries_.begin());
    }
    void AppendEntry(std::uint32_t id, const std::string& label) override
    {
        std::lock_guard lock(mutex_);
        entries_.push_back({id, label, false});
    }
    void RemoveEntry(std::uint32_t id) override
    {
        std::lock_guard lock(mutex_);
        // Removes every entry with this id, so id 0 would take out the separators; an unknown id
        // changes nothing.
        std::erase_if(entries_, [id](const Entry& entry) { return entry.id == id; });
    }
    void CheckEntry(std::uint32_t id, bool checked) override
    {
        std::lock_guard lock(mutex_);
        for (Entry& entry : entries_)
            if (entry.id == id)
                entry.checked = checked;
    }

    std::vector<Entry> entries()
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    void SetUnreadable(bool unreadable)
    {
        std::lock_guard lock(mutex_);
        unreadable_ = unreadable;
    }

private:
    std::mutex mutex_;
    std::vector<Entry> entries_;
    bool unreadable_ = false;
};
