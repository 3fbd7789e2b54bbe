#pragma once

#include "IDevicesMenu.h"

#include <QMenu>
#include <QPointer>

#include <functional>
#include <mutex>
#include <vector>

// The Devices popup. Worker threads and the user-interface thread both change it: every call
// updates a list of the popup's items at once (so ItemCount answers from any thread) and posts
// the matching widget change to the user-interface thread, in call order. Calls made after the
// popup is gone change nothing.
//
// The window may keep commands of its own at the bottom of the popup: actions with the property
// kFixedProperty set are no items of the list; entries are inserted above them.
class DevicesMenu : public IDevicesMenu {
public:
    static constexpr const char* kFixedProperty = "fixedCommand";

    using CommandHandler = std::function<void(std::uint32_t commandId)>;
    using IsServed = std::function<bool(std::uint32_t commandId)>;

    // onCommand is called when an entry is chosen; entries whose id isServed rejects are shown
    // disabled because no handler serves them.
    DevicesMenu(QMenu* popup, CommandHandler onCommand, IsServed isServed);

    int ItemCount() override;
    void RemoveFirstItem() override;
    void AppendEntry(std::uint32_t commandId, const std::string& label) override;
    void RemoveEntry(std::uint32_t commandId) override;
    void CheckEntry(std::uint32_t commandId, bool checked) override;

private:
    void Post(std::function<void(QMenu&)> change);
    QAction* FindAction(QMenu& popup, std::uint32_t commandId) const;
    static bool IsFixed(const QAction* action);
    static QAction* FirstFixedAction(QMenu& popup);

    QPointer<QMenu> popup_;
    CommandHandler onCommand_;
    IsServed isServed_;
    std::mutex mutex_;
    std::vector<std::uint32_t> items_;  // command id per item, 0 for the separator
};
