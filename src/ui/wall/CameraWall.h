#pragma once

#include "SavedWall.h"
#include "TilePorts.h"
#include "TileRegions.h"
#include "WallFocus.h"
#include "WallLayout.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CChildView;
class CameraSession;
class PlayerSession;
class QGridLayout;
class QSettings;
class QWidget;
class WallTile;

// The camera wall: several cameras at once, each tile its own camera session (PlayerSession's
// AddCamera, pinned to the camera's identity) with its own view, in a grid (1x2, 2x2, 3x3, chosen
// or automatic). The focused tile's session is the player's main one: the window's commands, keys,
// format bar, snapshot, recording and dialogs act on it; moving the focus (a click, PageUp and
// PageDown) makes it the current device without rebuilding any graph, and the tiles' ports
// (TilePorts) show the focused one's state in the bars. The single view is the wall's focused tile
// alone, without caption and border: leaving the wall keeps that camera playing and ends the
// others' sessions; the wall's list stays and is saved (SavedWall) on every change.
//
// Each half second (OnTick) the wall plays the tiles whose camera has appeared (a saved camera not
// found yet shows "not answering" until then), asks each camera for the smallest stream of the
// same coding that covers its tile (the full stream for an enlarged tile and the single view),
// follows the focused tile's camera when the Devices menu changed it, spreads the palette and
// gain of the focused tile to the others, applies the one temperature span when it is on, and
// updates the captions.
//
// Measuring: every tile has its own MeasurementOverlay (TileRegions). A tile not focused shows
// its camera's kept regions and isotherm with their live readings, read only, loaded when its
// camera changes; the focused tile's overlay is the editor's (MeasurementControls, retargeted by
// the window when the focus moves), and the tile that loses the focus takes back what the
// editor leaves (TakeBack), so that it goes on showing the setup as just edited. Alarms are
// judged by the editor, for the focused camera only.
//
// Threading: user-interface thread only; it never waits on a camera (sessions removed end on a
// thread of their own, see PlayerSession::RemoveCamera).
class CameraWall : public QObject {
    Q_OBJECT
public:
    using Window = TilePorts::Window;
    struct Hooks {
        // The Devices-menu entries (command id, text), in menu order.
        std::function<std::vector<std::pair<std::uint32_t, QString>>()> deviceEntries;
        // The focus moved to another session (the window follows it).
        std::function<void()> focusMoved;
        // Opens the store the wall is kept in; none: the wall is not kept.
        std::function<std::unique_ptr<QSettings>()> store;
        // A tile's view was made (the window sets how it paints).
        std::function<void(CChildView&)> viewMade;
    };

    explicit CameraWall(QWidget* window);
    ~CameraWall() override;

    // The window's central widget, and the first tile's view: the single view at start.
    QWidget* Area() const { return area_; }
    CChildView* FirstView() const;
    // The ports of the first tile (the main session's), made once the window's bars exist.
    TilePorts& MakeFirstPorts(Window window);
    // Once the player session exists (its main session is the first tile's).
    void Attach(PlayerSession& player, Hooks hooks);
    // At start: the wall kept or given on the command line; shown at once when it was shown.
    void Restore(const SavedWall& wall);

    bool IsShown() const { return shown_; }
    void SetShown(bool shown);
    // Keeps the current camera on the wall (shown or not).
    void AddCurrentCamera();
    // Adds the camera of a Devices-menu entry as a tile of its own (or focuses its tile).
    void AddCamera(std::uint32_t menuId);
    // Puts the camera of a Devices-menu entry in a tile instead of the one it showed.
    void PutInTile(int index, std::uint32_t menuId);
    void Remove(int index);
    // A Devices-menu choice while the wall is shown: the camera's own tile takes the focus when
    // it has one (true); otherwise the choice goes to the focused tile.
    bool FocusTileOf(std::uint32_t menuId);
    void Focus(int index);
    void MoveFocus(FocusMove move);
    void ToggleEnlarged(int index);
    void SetLayout(WallLayout layout);
    WallLayout Layout() const { return layout_; }
    void SetCommonSpan(bool on);
    // The operator chose a format for the focused tile: the wall leaves its stream alone.
    void OnFormatChosenByOperator();
    bool CommonSpan() const { return commonSpan_; }
    // Whether the one span for all tiles holds over the focused camera's own.
    bool OverridesSpan() const { return shown_ && commonSpan_; }
    void OnTick();

    // The focused tile's overlay, for the editor to measure with.
    std::shared_ptr<MeasurementOverlay> FocusedOverlay() const;
    // The tile whose overlay the editor left (the focus moved away from it) shows the setup left
    // with it, read only.
    void TakeBack(const MeasurementHandBack& left);
    // The identity a tile's measuring setup is kept under: its camera's once listed (the one
    // identity, as the editor uses it), else the tile's.
    std::string MeasuredIdentity(int index) const;
    // What a tile's picture shows of measuring while it is not focused; none for a bad index.
    const TileRegions* Regions(int index) const;

    int TileCount() const { return static_cast<int>(tiles_.size()); }
    int FocusedIndex() const { return focused_; }
    std::optional<int> Enlarged() const { return enlarged_; }
    CChildView* FocusedView() const;
    WallTile* TileWidget(int index) const;
    CameraSession* TileSession(int index) const;
    std::string TileIdentity(int index) const;
    // The session whose picture a view shows, or none.
    CameraSession* SessionOf(const CChildView* view) const;
    // The wall's list (the tiles' identities; with the wall put away, the list kept).
    std::vector<std::string> Entries() const;

private:
    struct Tile;
    std::unique_ptr<Tile> MakeTile(std::string identity);
    void StartSession(Tile& tile);
    void EndSession(Tile& tile);
    void Arrange();
    void ShowMenu(WallTile* widget, QPoint at);
    int IndexOf(const WallTile* widget) const;
    int IndexOfIdentity(const std::string& identity) const;
    std::string IdentityOfEntry(std::uint32_t menuId) const;
    QString LabelOf(const Tile& tile) const;
    void JoinOrPlay(int index);
    void ChooseStream(int index, std::int64_t nowMs);
    void ShareViewChoices();
    void ApplyCommonSpan();
    // Tiles not focused show what is kept for their cameras, and its span.
    void ShowKeptRegions();
    void UpdateCaption(int index, std::int64_t nowMs);
    void FollowFocusedCamera();
    void Save() const;

    QWidget* window_;
    QWidget* area_ = nullptr;
    QGridLayout* grid_ = nullptr;
    std::optional<Window> ports_;
    PlayerSession* player_ = nullptr;
    Hooks hooks_;
    std::vector<std::unique_ptr<Tile>> tiles_;
    int focused_ = 0;
    std::optional<int> enlarged_;
    bool shown_ = false;
    WallLayout layout_ = WallLayout::Automatic;
    bool commonSpan_ = false;
    std::vector<std::string> entries_;  // the wall's list while it is put away
    bool restoring_ = false;
};
