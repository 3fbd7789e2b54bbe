/*
 * Keeps a list of command ids in step with the actions of a popup menu. Each change to the list is
 * made under mutex_ in the calling thread, and the matching change to the actions goes through
 * Post to the popup's thread. The list can therefore be ahead of the popup until the queued
 * changes have run.
 */
#include "DevicesMenu.h"

#include "PlainText.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <algorithm>

namespace {
// Every entry appended to and removed from the Devices menu ("vexo.devices.debug=true" shows them).
Q_LOGGING_CATEGORY(lcDevices, "vexo.devices", QtInfoMsg)
}  // namespace

DevicesMenu::DevicesMenu(QMenu* popup, CommandHandler onCommand, IsServed isServed)
    : popup_(popup), onCommand_(std::move(onCommand)), isServed_(std::move(isServed))
{
    // Takes over the entries already in the popup; an action without a command id, such as a
    // separator, is listed as 0.
    for (QAction* action : popup->actions())
        if (!IsFixed(action))
            items_.push_back(action->property("commandId").toUInt());
}

void DevicesMenu::Post(std::function<void(QMenu&)> change)
{
    QPointer<QMenu> popup = popup_;
    if (!popup)
        return;
    // Queued even when the caller is on the popup's own thread: a direct call would overtake
    // changes posted earlier by workers.
    QMetaObject::invokeMethod(
        popup,
        [popup, change = std::move(change)] {
            if (popup)
                change(*popup);
        },
        Qt::QueuedConnection);
}

bool DevicesMenu::IsFixed(const QAction* action)
{
    // An action without the property reads as false and so counts as an ordinary entry.
    return action->property(kFixedProperty).toBool();
}

QAction* DevicesMenu::FirstFixedAction(QMenu& popup)
{
    for (QAction* action : popup.actions())
        if (IsFixed(action))
            return action;
    // With no fixed action, the null result makes insertAction append at the end.
    return nullptr;
}

QAction* DevicesMenu::FindAction(QMenu& popup, std::uint32_t commandId) const
{
    // Separators are skipped because their missing id would read as 0 and match command 0.
    for (QAction* action : popup.actions())
        if (!action->isSeparator() && action->property("commandId").toUInt() == commandId)
            return action;
    return nullptr;
}

int DevicesMenu::ItemCount()
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(items_.size());
}

void DevicesMenu::RemoveFirstItem()
{
    {
        // The lock covers just the list and is released before posting.
        std::lock_guard lock(mutex_);
        if (items_.empty())
            return;
        items_.erase(items_.begin());
    }
    Post([](QMenu& popup) {
        // Mirrors the erased first item: the first action that is not fixed, be it an entry or a
        // separator.
        for (QAction* first : popup.actions()) {
            if (IsFixed(first))
                continue;
            popup.removeAction(first);
            // Deferred deletion lets a signal the action may still be sending finish first.
            first->deleteLater();
            return;
        }
    });
}

void DevicesMenu::AppendEntry(std::uint32_t commandId, const std::string& label)
{
    {
        std::lock_guard lock(mutex_);
        items_.push_back(commandId);
    }
    qCDebug(lcDevices).noquote() << "append" << commandId << QString::fromStdString(label);
    // Labels carry names from cameras and announcements: shown as they are, no mnemonic.
    const QString text = PlainMenuText(label);
    // The closures use this later, when the change runs and when the entry is chosen, so this
    // object must outlive both.
    Post([this, commandId, text](QMenu& popup) {
        // Entries go after the last entry, before the window's own commands at the bottom.
        auto* action = new QAction(text, &popup);
        popup.insertAction(FirstFixedAction(popup), action);
        action->setProperty("commandId", commandId);
        action->setCheckable(true);
        action->setEnabled(isServed_(commandId));
        QObject::connect(action, &QAction::triggered, &popup, [this, commandId] { onCommand_(commandId); });
    });
}

void DevicesMenu::RemoveEntry(std::uint32_t commandId)
{
    {
        std::lock_guard lock(mutex_);
        auto found = std::find(items_.begin(), items_.end(), commandId);
        // An unknown id posts nothing; of duplicates, the first goes from both the list and the
        // popup.
        if (found == items_.end())
            return;
        items_.erase(found);
    }
    qCDebug(lcDevices) << "remove" << commandId;
    Post([this, commandId](QMenu& popup) {
        if (QAction* action = FindAction(popup, commandId)) {
            popup.removeAction(action);
            action->deleteLater();
        }
    });
}

void DevicesMenu::CheckEntry(std::uint32_t commandId, bool checked)
{
    // Posted although the list is untouched, so that a check made right after AppendEntry finds
    // the new action.
    Post([this, commandId, checked](QMenu& popup) {
        if (QAction* action = FindAction(popup, commandId))
            action->setChecked(checked);
    });
}
