/*
 * Stores the camera wall in a settings group, reads it back, and tells whether a wall entry names
 * a given camera. Writing clears the group first, and reading takes a group without tiles as no
 * saved wall, so an empty wall is kept as an empty group. Reading also mends the tile list and the
 * focus instead of refusing the whole wall.
 */
#include "SavedWall.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>

namespace {

const QString kTiles = QStringLiteral("tiles");
const QString kLayout = QStringLiteral("layout");
const QString kShown = QStringLiteral("shown");
const QString kFocused = QStringLiteral("focused");
const QString kCommonSpan = QStringLiteral("commonspan");

std::string LastPart(const std::string& text, char separator)
{
    const std::size_t at = text.rfind(separator);
    return at == std::string::npos ? text : text.substr(at + 1);
}

}  // namespace

void WriteSavedWall(QSettings& store, const SavedWall& wall)
{
    store.beginGroup(QString::fromLatin1(SavedWall::kGroup));
    // In Qt, removing an empty key clears the current group, so nothing of an earlier wall
    // survives, even when the new one has no tiles.
    store.remove(QString());
    if (!wall.tiles.empty()) {
        QStringList tiles;
        for (const std::string& tile : wall.tiles)
            tiles << QString::fromStdString(tile);
        store.setValue(kTiles, tiles);
        store.setValue(kLayout, QString::fromStdString(LayoutName(wall.layout)));
        store.setValue(kShown, wall.shown);
        store.setValue(kFocused, wall.focused);
        store.setValue(kCommonSpan, wall.commonSpan);
    }
    store.endGroup();
}

std::optional<SavedWall> ReadSavedWall(QSettings& store)
{
    store.beginGroup(QString::fromLatin1(SavedWall::kGroup));
    SavedWall wall;
    for (const QString& tile : store.value(kTiles).toStringList()) {
        const std::string identity = tile.trimmed().toStdString();
        if (!identity.empty() && std::find(wall.tiles.begin(), wall.tiles.end(), identity) == wall.tiles.end())
            wall.tiles.push_back(identity);
    }
    wall.layout = LayoutFromName(store.value(kLayout).toString().toStdString());
    wall.shown = store.value(kShown, true).toBool();
    wall.focused = store.value(kFocused, 0).toInt();
    wall.commonSpan = store.value(kCommonSpan, false).toBool();
    // The group is closed before either return, so the caller's store is not left inside it.
    store.endGroup();
    if (wall.tiles.empty())
        return std::nullopt;
    // Checked against the tiles that remain: stored tiles A, B, A with focus 2 leave A and B, so
    // the focus becomes 0.
    if (wall.focused < 0 || wall.focused >= static_cast<int>(wall.tiles.size()))
        wall.focused = 0;
    return wall;
}

bool NamesCamera(const std::string& entry, const std::string& identity, const std::string& address,
                 const std::string& devicePath)
{
    // Without this, an empty entry would equal the empty address or device path of a camera that
    // lacks one.
    if (entry.empty())
        return false;
    if (entry == identity || entry == address || entry == devicePath)
        return true;
    if (devicePath.empty())
        return false;
    // A device path ends in its node ("...#/dev/video2" or "...#video2").
    const std::string node = LastPart(devicePath, '#');
    // For a path ending in "#/dev/video2" the node is "/dev/video2". The entry "video2" fails the
    // first comparison but matches the second, where both sides are cut to "video2".
    return entry == node || LastPart(entry, '/') == LastPart(node, '/');
}
