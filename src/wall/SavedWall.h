#pragma once

#include "WallLayout.h"

#include <optional>
#include <string>
#include <vector>

class QSettings;

// The camera wall as it is kept for the next start, in the settings group "wall": its tiles, each
// by the camera's one identity (serial, else address, else capture device path; see
// CameraIdentity), in wall order, its layout, whether it was shown, the focused tile and whether
// one temperature span is used for all tiles.
struct SavedWall {
    static constexpr const char* kGroup = "wall";

    std::vector<std::string> tiles;
    WallLayout layout = WallLayout::Automatic;
    bool shown = true;
    int focused = 0;
    bool commonSpan = false;
    bool operator==(const SavedWall&) const = default;
};

// Writes the wall over what the group held (a wall without tiles empties the group).
void WriteSavedWall(QSettings& store, const SavedWall& wall);
// The wall kept; none when the group holds no tile. Empty and repeated tiles are dropped; a
// focus out of range reads as the first tile.
std::optional<SavedWall> ReadSavedWall(QSettings& store);

// Whether a wall entry (a saved identity, or what --wall named: an address or a capture device)
// names the camera with this identity, address and capture device path. A device may be named by
// its whole path or by its node ("/dev/video2" or "video2", the path's last part).
bool NamesCamera(const std::string& entry, const std::string& identity, const std::string& address,
                 const std::string& devicePath);
