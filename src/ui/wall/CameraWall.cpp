/*
 * Runs several cameras side by side in tiles, with the player's main session in the focused one.
 * MakeFirstPorts and Attach must come before SetShown, which otherwise does nothing. Showing the
 * wall builds tiles around the one that exists; putting it away folds back to the focused tile.
 * OnTick then starts cameras once they are listed, chooses stream sizes, writes captions and
 * shares view choices, regions and spans. While the wall is shown the camera list lives in tiles_
 * and entries_ may be out of date; Entries picks the right one.
 */
#include "CameraWall.h"

#include "CChildView.h"
#include "CDevice.h"
#include "CVMR_Capture.h"
#include "CameraIdentity.h"
#include "CameraSession.h"
#include "DeviceRefresh.h"
#include "PlaybackController.h"
#include "PlayerSession.h"
#include "TemperatureSpanUnion.h"
#include "ThermalMapping.h"
#include "ThermalView.h"
#include "TileState.h"
#include "TileStreamChoice.h"
#include "UiLog.h"
#include "WallTile.h"

#include <QGridLayout>
#include <QMenu>
#include <QPointer>
#include <QSettings>

#include <algorithm>
#include <chrono>
#include <mutex>

namespace {

// A tile's streamChosenAtMs starts at minus this pause, so its first check passes however early
// the clock is: at 0 ms the difference is already 3000, which is not below the pause.
constexpr std::int64_t kStreamChoicePauseMs = 3000;  // between two stream choices of one tile
// Arrange resets and sets the stretch of this many rows and columns; a grid line beyond the eighth
// would keep a stretch of 0.
constexpr int kMostGridLines = 8;

// A steady clock, so that a change of the system time cannot lengthen the pauses or spoil the
// frame rates measured with it.
std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Widget, ports and session belong together: EndSession clears the three at once. The
// constructor's tile is the exception, as its ports come with MakeFirstPorts and its session with
// Attach. The widget is a Qt child of the wall's area and the session is added and ended through
// the player, so destroying a Tile frees neither.
struct CameraWall::Tile {
    std::string identity;
    std::shared_ptr<TilePorts> ports;
    WallTile* widget = nullptr;
    CameraSession* session = nullptr;
    bool needsPlay = true;          // its camera is to be played once it is listed
    bool reducedByWall = false;     // the wall chose a smaller stream than the full one
    bool operatorChose = false;     // the operator chose its format: the wall leaves it
    std::int64_t streamChosenAtMs = -kStreamChoicePauseMs;
    // Count and time of the last frame rate sample; a time of 0 means there was none yet.
    std::uint64_t framesBefore = 0;
    std::int64_t framesAtMs = 0;
    double framesPerSecond = 0;
    QString logged;                 // the caption last logged
    TileRegions regions;            // its measuring picture (the editor's while focused)
};

CameraWall::CameraWall(QWidget* window) : QObject(window), window_(window)
{
    area_ = new QWidget(window);
    area_->setObjectName(QStringLiteral("wallArea"));
    grid_ = new QGridLayout(area_);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(2);
    // Made by hand rather than by MakeTile: the hooks arrive later with Attach, so viewMade cannot
    // be told of this view. It is reached through FirstView instead.
    tiles_.push_back(std::make_unique<Tile>());
    Tile& first = *tiles_.back();
    first.widget = new WallTile(area_);
    first.widget->SetChrome(false);
    first.widget->View()->setObjectName(QStringLiteral("view"));
    first.needsPlay = false;
    // The handler keeps the widget and looks its index up when the signal comes, because adding
    // and removing tiles shifts the indexes.
    connect(first.widget, &WallTile::pressed, this, [this, widget = first.widget] { Focus(IndexOf(widget)); });
    connect(first.widget, &WallTile::doubleClicked, this, [this, widget = first.widget] { ToggleEnlarged(IndexOf(widget)); });
    connect(first.widget, &WallTile::menuRequested, this,
            [this, widget = first.widget](QPoint at) { ShowMenu(widget, at); });
    Arrange();
}

// Defined here because Tile is a complete type only in this source, and the tiles' unique pointers
// need that to delete it.
CameraWall::~CameraWall() = default;

// The front tile is the constructor's one until SetShown rebuilds the list; FocusedView is the one
// to ask after that.
CChildView* CameraWall::FirstView() const
{
    return tiles_.front()->widget->View();
}

TilePorts& CameraWall::MakeFirstPorts(Window window)
{
    ports_.emplace(window);
    tiles_.front()->ports = std::make_shared<TilePorts>(window, true);
    return *tiles_.front()->ports;
}

// Gives the player's main session to the front tile, so it belongs before the wall is first shown,
// while that tile is alone. The player is kept by pointer and must stay valid while the wall uses
// it.
void CameraWall::Attach(PlayerSession& player, Hooks hooks)
{
    player_ = &player;
    hooks_ = std::move(hooks);
    tiles_.front()->session = &player.camera();
}

// restoring_ holds back the Save inside SetShown, which would write a half-restored wall; one Save
// follows at the end. A saved focus outside the list is clamped: 5 with three cameras becomes 2. A
// wall that was put away just fills entries_.
void CameraWall::Restore(const SavedWall& wall)
{
    restoring_ = true;
    layout_ = wall.layout;
    commonSpan_ = wall.commonSpan;
    entries_ = wall.tiles;
    if (wall.shown && !entries_.empty() && player_ != nullptr) {
        // The main session takes the focused camera; it plays once the camera is listed.
        const int focused = std::clamp(wall.focused, 0, static_cast<int>(entries_.size()) - 1);
        Tile& main = *tiles_[focused_];
        main.identity = entries_[focused];
        main.needsPlay = true;
        if (DeviceBinding* binding = player_->BindingOf(*main.session)) {
            binding->Pin(main.identity);
            binding->FollowCurrent();
        }
        SetShown(true);
    }
    restoring_ = false;
    Save();
}

// The tile comes back without ports and session. StartSession must follow before the tile is used,
// since SetShown and Focus reach for its ports without a check.
std::unique_ptr<CameraWall::Tile> CameraWall::MakeTile(std::string identity)
{
    auto tile = std::make_unique<Tile>();
    tile->identity = std::move(identity);
    tile->widget = new WallTile(area_);
    WallTile* widget = tile->widget;
    connect(widget, &WallTile::pressed, this, [this, widget] { Focus(IndexOf(widget)); });
    connect(widget, &WallTile::doubleClicked, this, [this, widget] { ToggleEnlarged(IndexOf(widget)); });
    connect(widget, &WallTile::menuRequested, this, [this, widget](QPoint at) { ShowMenu(widget, at); });
    if (hooks_.viewMade)
        hooks_.viewMade(*widget->View());
    return tile;
}

// Needs both ports_ and player_. Its callers get here with the wall shown or about to be, which
// SetShown refuses without the two. Playing is left to JoinOrPlay, as the camera may not be listed
// yet.
void CameraWall::StartSession(Tile& tile)
{
    tile.ports = std::make_shared<TilePorts>(*ports_, false);
    tile.ports->SetOnWall(true);
    tile.session = &player_->AddCamera(tile.ports->Ports(tile.widget->View()), tile.identity);
    tile.needsPlay = true;
}

// Leaves the tile of the player's main session as it is, so the focus must have moved away before
// that tile can go. Other tiles are empty shells afterwards, with a null widget, and both callers
// drop them from tiles_ before anything walks the list again.
void CameraWall::EndSession(Tile& tile)
{
    if (tile.session == nullptr || tile.session == &player_->camera())
        return;
    // The view and the ports stay until the session has ended (its graph draws there).
    QPointer<WallTile> widget = tile.widget;
    widget->View()->SetPictureWanted(false);
    widget->hide();
    // The callback holds the ports through its own shared pointer until it is done. The guarded
    // pointer turns null if the window deletes the widget first, so the widget is not deleted
    // twice.
    player_->RemoveCamera(*tile.session, [widget, ports = tile.ports] {
        if (widget)
            delete widget.data();
    });
    tile.session = nullptr;
    tile.widget = nullptr;
    tile.ports.reset();
}

void CameraWall::SetShown(bool shown)
{
    if (shown == shown_ || player_ == nullptr || !ports_)
        return;
    if (shown) {
        // Brings the focused tile's identity up to date first, since it decides below where this
        // tile stands in the list.
        FollowFocusedCamera();
        // Moved out before tiles_ is cleared, so the tile keeps its widget, ports and session
        // while the list is rebuilt around it.
        std::unique_ptr<Tile> main = std::move(tiles_[focused_]);
        tiles_.clear();
        std::vector<std::string> list = entries_;
        // A camera in the view that is not on the kept list joins at its end: A and B kept with C
        // in the view gives A, B, C and the focus on index 2.
        if (!main->identity.empty() && std::find(list.begin(), list.end(), main->identity) == list.end())
            list.push_back(main->identity);
        int mainIndex = -1;
        for (const std::string& identity : list) {
            // The index is tested first for a reason: once main has been moved into tiles_ it is
            // null, and its identity must not be read again.
            if (mainIndex < 0 && identity == main->identity) {
                mainIndex = static_cast<int>(tiles_.size());
                tiles_.push_back(std::move(main));
                continue;
            }
            tiles_.push_back(MakeTile(identity));
            StartSession(*tiles_.back());
        }
        // Reached when the focused tile has no identity, so nothing in the list matched. It goes
        // to the front and main still holds it.
        if (mainIndex < 0) {
            mainIndex = 0;
            tiles_.insert(tiles_.begin(), std::move(main));
        }
        focused_ = mainIndex;
        shown_ = true;
        enlarged_.reset();
        for (int i = 0; i < TileCount(); ++i) {
            tiles_[i]->ports->SetOnWall(true);
            tiles_[i]->widget->SetChrome(true);
            tiles_[i]->widget->SetFocusedLook(i == focused_);
            tiles_[i]->logged.clear();  // each tile tells its state and place again
        }
        ShowKeptRegions();
    } else {
        // Taken while shown_ is still set and the tiles still exist; afterwards Entries would
        // return the old entries_.
        entries_ = Entries();
        for (int i = 0; i < TileCount(); ++i)
            if (i != focused_)
                EndSession(*tiles_[i]);
        // The focused tile alone carries on, with the session that is already in it.
        std::unique_ptr<Tile> main = std::move(tiles_[focused_]);
        tiles_.clear();
        tiles_.push_back(std::move(main));
        focused_ = 0;
        enlarged_.reset();
        shown_ = false;
        Tile& single = *tiles_.front();
        single.ports->SetOnWall(false);
        single.widget->SetChrome(false);
        single.widget->SetFocusedLook(false);
        if (!OverridesSpan())
            single.session->capture().Thermal().SetFixedSpan(std::nullopt);
    }
    qCInfo(lcUi) << "camera wall" << (shown_ ? "shown with" : "put away;") << TileCount() << "tiles";
    Arrange();
    Save();
}

void CameraWall::AddCurrentCamera()
{
    if (player_ == nullptr)
        return;
    const CDevice* current = player_->refresh().devices().currentDevice();
    if (current != nullptr)
        AddCamera(current->menuId);
}

// With the wall put away the camera is just noted for later, once. With the wall shown, a camera
// that already has a tile gets the focus instead of a second tile, and a new one gets its tile and
// session at once.
void CameraWall::AddCamera(std::uint32_t menuId)
{
    const std::string identity = IdentityOfEntry(menuId);
    if (identity.empty())
        return;
    if (!shown_) {
        if (std::find(entries_.begin(), entries_.end(), identity) == entries_.end())
            entries_.push_back(identity);
        qCInfo(lcUi) << "camera wall: kept" << identity.c_str() << "for the wall," << entries_.size() << "tiles";
        Save();
        return;
    }
    if (const int index = IndexOfIdentity(identity); index >= 0) {
        Focus(index);
        return;
    }
    tiles_.push_back(MakeTile(identity));
    Tile& tile = *tiles_.back();
    StartSession(tile);
    tile.widget->SetChrome(true);
    // Shows the new tile's kept regions now rather than at the next tick.
    ShowKeptRegions();
    Arrange();
    Save();
}

void CameraWall::PutInTile(int index, std::uint32_t menuId)
{
    const std::string identity = IdentityOfEntry(menuId);
    if (identity.empty() || index < 0 || index >= TileCount())
        return;
    Tile& tile = *tiles_[index];
    if (const int other = IndexOfIdentity(identity); other >= 0 && other != index) {
        Focus(other);  // one tile per camera
        return;
    }
    tile.identity = identity;
    // The operator's choice was for the camera that was here before; the wall may choose the
    // stream again.
    tile.operatorChose = false;
    // The focused tile holds the main session, so its camera changes through the player's ordinary
    // device selection. The other tiles have their own session pinned to the new camera, and
    // needsPlay stays set there while that camera is not listed, so that JoinOrPlay starts it
    // later.
    if (index == focused_) {
        player_->SelectDevice(menuId);
        tile.needsPlay = false;
    } else {
        player_->PinCamera(*tile.session, identity);
        tile.needsPlay = player_->DeviceOf(*tile.session) == nullptr;
        ShowKeptRegions();
    }
    Save();
}

bool CameraWall::FocusTileOf(std::uint32_t menuId)
{
    if (!shown_)
        return false;
    const int index = IndexOfIdentity(IdentityOfEntry(menuId));
    if (index < 0)
        return false;
    Focus(index);
    return true;
}

// The last tile cannot be removed. A focused tile first passes the focus to its right neighbour,
// or to the left one at the end of the list: with three tiles, removing a focused tile 2 focuses
// tile 1. Without that EndSession would find the main session in it and leave it alone.
void CameraWall::Remove(int index)
{
    if (!shown_ || TileCount() <= 1 || index < 0 || index >= TileCount())
        return;
    if (index == focused_)
        Focus(index + 1 < TileCount() ? index + 1 : index - 1);
    // Worked out from the indexes and the count as they are before the tile is erased.
    const int focusAfter = FocusAfterRemoval(focused_, index, TileCount());
    qCInfo(lcUi) << "camera wall: tile" << index << "removed:" << tiles_[index]->identity.c_str();
    EndSession(*tiles_[index]);
    tiles_.erase(tiles_.begin() + index);
    focused_ = focusAfter;
    // The enlarged tile moves down with the list: with tile 3 enlarged, removing tile 1 makes it
    // tile 2.
    if (enlarged_ && *enlarged_ == index)
        enlarged_.reset();
    else if (enlarged_ && *enlarged_ > index)
        enlarged_ = *enlarged_ - 1;
    Arrange();
    Save();
}

// Moves the player's main role to the tile's session while the views stay in their tiles. Calls
// for the tile already focused end early, so repeated presses cost nothing and save nothing.
void CameraWall::Focus(int index)
{
    if (!shown_ || index < 0 || index >= TileCount() || index == focused_)
        return;
    Tile& before = *tiles_[focused_];
    Tile& next = *tiles_[index];
    if (next.session == nullptr)
        return;
    before.ports->SetFocused(false);
    before.widget->SetFocusedLook(false);
    // The object name "view" travels with the focus, so a lookup by that name finds the focused
    // view.
    before.widget->View()->setObjectName(QStringLiteral("tileView"));
    player_->MakeMain(*next.session);
    focused_ = index;
    next.widget->View()->setObjectName(QStringLiteral("view"));
    next.ports->SetFocused(true);
    next.widget->SetFocusedLook(true);
    qCInfo(lcUi) << "camera wall: tile" << index << "focused:" << next.identity.c_str();
    // Called after focused_ has changed, so the hook can ask FocusedView and FocusedOverlay and
    // gets the new tile's.
    if (hooks_.focusMoved)
        hooks_.focusMoved();
    Save();
}

void CameraWall::MoveFocus(FocusMove move)
{
    // The leading colons pick the free function, which computes an index; without them the name
    // would mean this member. Focus ignores a result that is out of range or unchanged.
    Focus(::MoveFocus(focused_, TileCount(), move));
}

void CameraWall::ToggleEnlarged(int index)
{
    if (!shown_ || index < 0 || index >= TileCount())
        return;
    // Toggling another tile while one is enlarged goes straight to the new one: with tile 0
    // enlarged, index 2 gives 2, and a second call with 2 gives none.
    enlarged_ = enlarged_ == index ? std::nullopt : std::optional<int>(index);
    // Lets ChooseStream act at the next tick instead of waiting out the pause, and overrules an
    // earlier choice of the operator, because the size of the picture has just changed a lot.
    tiles_[index]->streamChosenAtMs = -kStreamChoicePauseMs;
    tiles_[index]->operatorChose = false;
    Focus(index);
    Arrange();
}

void CameraWall::SetLayout(WallLayout layout)
{
    layout_ = layout;
    Arrange();
    Save();
}

// Switching on changes nothing on the views here; the span comes with the next tick. Switching off
// first clears the shared span from the unfocused tiles, because ApplySpan leaves the view
// untouched where no setup was loaded.
void CameraWall::SetCommonSpan(bool on)
{
    commonSpan_ = on;
    if (!on && player_ != nullptr)
        for (int i = 0; i < TileCount(); ++i)
            if (tiles_[i]->session != nullptr && i != focused_) {
                ThermalView& thermal = tiles_[i]->session->capture().Thermal();
                thermal.SetFixedSpan(std::nullopt);
                tiles_[i]->regions.ApplySpan(thermal, false);  // the camera's own kept span, where it has one
            }
    Save();
}

// Keeps ChooseStream away from the focused tile until it is enlarged or restored, or gets another
// camera.
void CameraWall::OnFormatChosenByOperator()
{
    tiles_[focused_]->operatorChose = true;
}

// Rebuilds the grid from nothing. Deleting a layout item removes the layout's entry and not the
// widget, so the tiles live on and are placed again.
void CameraWall::Arrange()
{
    while (QLayoutItem* item = grid_->takeAt(0))
        delete item;
    // A grid layout remembers stretches of rows and columns that are no longer used, and they
    // would leave empty strips after a change to fewer lines.
    for (int i = 0; i < kMostGridLines; ++i) {
        grid_->setColumnStretch(i, 0);
        grid_->setRowStretch(i, 0);
    }
    if (!shown_) {
        grid_->addWidget(tiles_[focused_]->widget, 0, 0);
        grid_->setColumnStretch(0, 1);
        grid_->setRowStretch(0, 1);
        tiles_[focused_]->widget->View()->SetPictureWanted(true);
        tiles_[focused_]->widget->show();
        return;
    }
    const GridShape grid = GridFor(layout_, TileCount());
    const std::vector<TilePlace> places = PlaceTiles(grid, TileCount(), enlarged_);
    for (int i = 0; i < TileCount(); ++i) {
        WallTile* widget = tiles_[i]->widget;
        // A tile hidden behind an enlarged one keeps its session, but its pictures are no longer
        // wanted.
        widget->View()->SetPictureWanted(places[i].shown);
        if (!places[i].shown) {
            widget->hide();
            continue;
        }
        grid_->addWidget(widget, places[i].row, places[i].column, places[i].rowSpan, places[i].columnSpan);
        widget->show();
    }
    for (int i = 0; i < grid.columns && i < kMostGridLines; ++i)
        grid_->setColumnStretch(i, 1);
    for (int i = 0; i < grid.rows && i < kMostGridLines; ++i)
        grid_->setRowStretch(i, 1);
}

void CameraWall::ShowMenu(WallTile* widget, QPoint at)
{
    if (!shown_ || IndexOf(widget) < 0)
        return;
    // The menu does not block, so the tile can go while it is open. The actions check this guarded
    // pointer and look the index up again when they are chosen.
    QPointer<WallTile> tile = widget;
    auto* menu = new QMenu(window_);
    menu->setObjectName(QStringLiteral("tileMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* put = menu->addMenu(QStringLiteral("&Show Here"));
    QMenu* add = menu->addMenu(QStringLiteral("&Add to Wall"));
    const auto entries = hooks_.deviceEntries ? hooks_.deviceEntries() : std::vector<std::pair<std::uint32_t, QString>>{};
    for (const auto& [id, text] : entries) {
        connect(put->addAction(text), &QAction::triggered, this, [this, tile, id = id] {
            if (tile)
                PutInTile(IndexOf(tile), id);
        });
        connect(add->addAction(text), &QAction::triggered, this, [this, id = id] { AddCamera(id); });
    }
    put->setEnabled(!entries.empty());
    add->setEnabled(!entries.empty());
    const bool enlarged = enlarged_ && *enlarged_ == IndexOf(widget);
    connect(menu->addAction(enlarged ? QStringLiteral("Back to the &Wall") : QStringLiteral("&Enlarge")),
            &QAction::triggered, this, [this, tile] {
                if (tile)
                    ToggleEnlarged(IndexOf(tile));
            });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("&Remove from Wall"));
    remove->setEnabled(TileCount() > 1);
    connect(remove, &QAction::triggered, this, [this, tile] {
        if (tile)
            Remove(IndexOf(tile));
    });
    menu->popup(at);
}

int CameraWall::IndexOf(const WallTile* widget) const
{
    for (int i = 0; i < TileCount(); ++i)
        if (tiles_[i]->widget == widget)
            return i;
    return -1;
}

int CameraWall::IndexOfIdentity(const std::string& identity) const
{
    for (int i = 0; i < TileCount(); ++i)
        if (tiles_[i]->identity == identity)
            return i;
    return -1;
}

// The device is looked up and read under the list's lock, and the identity is returned as a copy,
// so nothing points into the list after the lock is released. An unknown menu entry gives an empty
// string.
std::string CameraWall::IdentityOfEntry(std::uint32_t menuId) const
{
    if (player_ == nullptr)
        return {};
    DeviceList& devices = player_->refresh().devices();
    std::lock_guard lock(devices.deviceLock());
    const CDevice* device = devices.FindByMenuId(menuId);
    return device != nullptr ? CameraIdentity(*device) : std::string();
}

// Prefers the text of the camera's menu entry, without the ampersand that marks the shortcut key.
// A camera that is not listed is named by its identity.
QString CameraWall::LabelOf(const Tile& tile) const
{
    const CDevice* device = tile.session != nullptr ? player_->DeviceOf(*tile.session) : nullptr;
    if (device != nullptr && hooks_.deviceEntries)
        for (const auto& [id, text] : hooks_.deviceEntries())
            if (id == device->menuId)
                return QString(text).remove(QLatin1Char('&'));
    return tile.identity.empty() ? QStringLiteral("(no camera)") : QString::fromStdString(tile.identity);
}

// Takes over a camera change made outside the wall, such as a selection in the player. With no
// current device the tile keeps its last identity, so a camera that drops out is still known.
void CameraWall::FollowFocusedCamera()
{
    const CDevice* current = player_->refresh().devices().currentDevice();
    if (current == nullptr)
        return;
    const std::string identity = CameraIdentity(*current);
    Tile& focused = *tiles_[focused_];
    if (identity.empty() || identity == focused.identity)
        return;
    focused.identity = identity;
    if (shown_)
        Save();
}

// Runs at each tick, so a failed start is simply tried again. When the camera is missing from the
// device list needsPlay is set again, which makes the tile play once the camera returns.
void CameraWall::JoinOrPlay(int index)
{
    Tile& tile = *tiles_[index];
    if (!shown_ || tile.session == nullptr)
        return;
    if (index == focused_)
        player_->MakeMain(*tile.session);  // its camera current once it is listed
    if (player_->DeviceOf(*tile.session) == nullptr) {
        tile.needsPlay = true;
        return;
    }
    if (tile.needsPlay && player_->PlayCamera(*tile.session)) {
        tile.needsPlay = false;
        qCInfo(lcUi) << "camera wall: tile" << index << "plays" << tile.identity.c_str();
    }
}

// Asks for a format that suits the tile's size, or for the full one when the tile is enlarged or
// the wall is put away. The pause between two choices keeps a tile from changing streams at every
// tick.
void CameraWall::ChooseStream(int index, std::int64_t nowMs)
{
    Tile& tile = *tiles_[index];
    if (tile.session == nullptr || tile.operatorChose || nowMs - tile.streamChosenAtMs < kStreamChoicePauseMs)
        return;
    PlaybackController& playback = tile.session->playback();
    // A stream that is being built, lost, stopped or not running has no settled format to judge,
    // and a change during a recording would disturb it.
    if (playback.IsBuilding() || playback.IsStreamLost() || playback.IsStopped() ||
        tile.session->capture().state() != CVMR_Capture::Running || !tile.ports->RecordingText().empty())
        return;
    const CVMR_Capture::GraphFacts& facts = playback.Facts();
    const bool full = !shown_ || (enlarged_ && *enlarged_ == index);
    // Put away, the wall still has to bring back the full stream where it had asked for a smaller
    // one; after that reducedByWall is false and this return applies.
    if (!shown_ && !tile.reducedByWall)
        return;  // the single view keeps the operator's format
    const QSize size = tile.widget->View()->ClientSize();
    const std::optional<int> wanted = full ? FullStreamFormat(facts.formatNames, facts.selectedFormat)
                                           : ChooseTileFormat(facts.formatNames, facts.selectedFormat, size.width(),
                                                              size.height());
    if (!wanted || *wanted == facts.selectedFormat)
        return;
    // Compares with the full format, so choosing that one clears the mark and any other sets it.
    tile.reducedByWall = *wanted != FullStreamFormat(facts.formatNames, facts.selectedFormat);
    tile.streamChosenAtMs = nowMs;
    qCInfo(lcUi) << "camera wall: tile" << index << "asks for" << facts.formatNames[*wanted].c_str() << "for"
                 << size.width() << "x" << size.height();
    playback.SelectFormat(*wanted);
}

// The focused view leads: its palette, gain mode and unit are copied to the other tiles at each
// tick, so a change made there spreads without a signal.
void CameraWall::ShareViewChoices()
{
    CameraSession* focused = tiles_[focused_]->session;
    if (focused == nullptr)
        return;
    const ThermalView& shown = focused->capture().Thermal();
    for (const auto& tile : tiles_) {
        if (tile->session == nullptr || tile->session == focused)
            continue;
        ThermalView& thermal = tile->session->capture().Thermal();
        thermal.SetPalette(shown.Palette());
        thermal.SetGainMode(shown.Mode());
        thermal.SetFahrenheit(shown.Fahrenheit());
    }
}

// Works in two passes. The first finds the coldest and hottest reading of each tile's newest frame
// in kelvin, a unit the cameras share; the second turns the joint span back into counts on each
// tile's own scale. When no tile has a usable reading the spans stay as they are.
void CameraWall::ApplyCommonSpan()
{
    std::vector<std::optional<KelvinSpan>> spans;
    for (const auto& tile : tiles_) {
        std::optional<KelvinSpan> span;
        if (tile->session != nullptr) {
            const ThermalView& thermal = tile->session->capture().Thermal();
            const std::shared_ptr<const RawFrame> frame = thermal.NewestShared();
            const TemperatureScale scale = thermal.Scale();
            // The search for the lowest and highest count needs at least one pixel, as its results
            // are dereferenced, and a plain signal scale has no temperature to compare.
            if (frame && !frame->IsEmpty() && scale != TemperatureScale::Signal) {
                const auto [low, high] = std::minmax_element(frame->counts.begin(), frame->counts.end());
                const std::optional<double> lowKelvin = CountToKelvin(*low, scale);
                const std::optional<double> highKelvin = CountToKelvin(*high, scale);
                if (lowKelvin && highKelvin)
                    span = KelvinSpan{*lowKelvin, *highKelvin};
            }
        }
        spans.push_back(span);
    }
    const std::optional<KelvinSpan> all = UnionSpan(spans);
    if (!all)
        return;
    qCDebug(lcThermal, "one span for the wall's tiles: %.2f to %.2f K", all->low, all->high);
    for (const auto& tile : tiles_) {
        if (tile->session == nullptr)
            continue;
        ThermalView& thermal = tile->session->capture().Thermal();
        const TemperatureScale scale = thermal.Scale();
        // Left out here as well: kelvin cannot be turned into counts on this scale.
        if (scale == TemperatureScale::Signal)
            continue;
        thermal.SetFixedSpan(GainRange{static_cast<double>(KelvinToCount(all->low, scale)),
                                       static_cast<double>(KelvinToCount(all->high, scale))});
    }
}

void CameraWall::UpdateCaption(int index, std::int64_t nowMs)
{
    Tile& tile = *tiles_[index];
    if (tile.session == nullptr || !shown_)
        return;
    PlaybackController& playback = tile.session->playback();
    TileFacts facts;
    facts.listed = player_->DeviceOf(*tile.session) != nullptr;
    facts.stopped = playback.IsStopped();
    facts.building = playback.IsBuilding();
    facts.running = tile.session->capture().state() == CVMR_Capture::Running;
    facts.lost = playback.IsStreamLost();
    const TileState state = TileStateOf(facts);
    const std::uint64_t frames = tile.session->capture().FramesArrived();
    // A sample covers at least 900 ms, so the figure does not jump with every tick: 27 frames in
    // 900 ms give 30 fps. The first sample, and one where the count went backwards, give 0.
    if (nowMs - tile.framesAtMs >= 900) {
        tile.framesPerSecond = frames >= tile.framesBefore && tile.framesAtMs > 0
                                   ? static_cast<double>(frames - tile.framesBefore) * 1000.0 / (nowMs - tile.framesAtMs)
                                   : 0;
        tile.framesBefore = frames;
        tile.framesAtMs = nowMs;
    }
    QString caption = LabelOf(tile) + QStringLiteral(" \u2014 ") + QString::fromStdString(TileStateText(state));
    if (state == TileState::Playing) {
        const CVMR_Capture::GraphFacts& graph = playback.Facts();
        caption += QStringLiteral(" \u2014 %1 fps").arg(tile.framesPerSecond, 0, 'f', 0);
        if (graph.videoWidth > 0)
            caption += QStringLiteral(", %1x%2").arg(graph.videoWidth).arg(graph.videoHeight);
    }
    const bool recording = !tile.ports->RecordingText().empty();
    tile.widget->SetCaption(caption, recording);
    // Scripts read where each tile's picture is and what it shows: the view's inside, where the
    // video surface lies (its sunken edge is not the picture's).
    const QString state4log = QString::fromStdString(TileStateText(state));
    const QWidget* view = tile.widget->View();
    const QRect place(view->mapToGlobal(view->contentsRect().topLeft()), view->contentsRect().size());
    const QString logged = QStringLiteral("%1|%2|%3,%4,%5x%6|%7|%8")
                               .arg(QString::fromStdString(tile.identity), state4log)
                               .arg(place.x())
                               .arg(place.y())
                               .arg(place.width())
                               .arg(place.height())
                               .arg(recording ? QStringLiteral("recording") : QStringLiteral("-"))
                               .arg(index == focused_ ? QStringLiteral("focused") : QStringLiteral("-"));
    // Compared with the last text, so a line is logged when the state, the place, the recording or
    // the focus changes and not at every tick. The frame rate is left out of the text for that
    // reason.
    if (logged != tile.logged) {
        tile.logged = logged;
        qCInfo(lcUi).noquote() << "wall tile" << index << "camera" << QString::fromStdString(tile.identity)
                               << "state" << state4log << "at" << place.x() << place.y() << "size" << place.width()
                               << place.height() << (recording ? "recording" : "") << (index == focused_ ? "focused" : "");
    }
}

// The focused camera is followed first, so that the steps below work with its present identity.
// The loop also runs with the wall put away, when ChooseStream may still have to restore the full
// stream. The shared span comes last, after the tiles' regions are in place.
void CameraWall::OnTick()
{
    if (player_ == nullptr)
        return;
    const std::int64_t now = NowMs();
    FollowFocusedCamera();
    for (int i = 0; i < TileCount(); ++i) {
        JoinOrPlay(i);
        ChooseStream(i, now);
        UpdateCaption(i, now);
    }
    if (shown_) {
        ShareViewChoices();
        ShowKeptRegions();
    }
    if (OverridesSpan())
        ApplyCommonSpan();
}

// Cheap enough for each tick: Shows answers from memory, and the settings are opened once per call
// at most. The focused tile is skipped because the editor works on its overlay. The span is
// applied again each time, as the view's scale may have changed.
void CameraWall::ShowKeptRegions()
{
    std::unique_ptr<QSettings> store;  // opened only when a tile's camera changed
    for (int i = 0; i < TileCount(); ++i) {
        Tile& tile = *tiles_[i];
        if (i == focused_ || tile.session == nullptr)
            continue;
        ThermalView& thermal = tile.session->capture().Thermal();
        const std::string identity = MeasuredIdentity(i);
        if (!tile.regions.Shows(identity)) {
            if (!store)
                store = std::make_unique<QSettings>();
            tile.regions.Follow(thermal, identity, *store);
        }
        tile.regions.ApplySpan(thermal, OverridesSpan());
    }
}

// The camera the session really has comes before the tile's own identity, which serves as long as
// the camera is not listed.
std::string CameraWall::MeasuredIdentity(int index) const
{
    if (index < 0 || index >= TileCount())
        return {};
    const Tile& tile = *tiles_[index];
    const CDevice* device = tile.session != nullptr && player_ != nullptr ? player_->DeviceOf(*tile.session) : nullptr;
    return device != nullptr ? CameraIdentity(*device) : tile.identity;
}

std::shared_ptr<MeasurementOverlay> CameraWall::FocusedOverlay() const
{
    return tiles_[focused_]->regions.Overlay();
}

// Finds the tile by its overlay and not by an index, because tiles may have been added or removed
// since the editor took it. If that tile has gone, or has the focus again, nothing is done. The
// setup as the editor left it is shown directly, without a read from the settings.
void CameraWall::TakeBack(const MeasurementHandBack& left)
{
    if (!left.overlay)
        return;
    for (int i = 0; i < TileCount(); ++i) {
        Tile& tile = *tiles_[i];
        if (tile.regions.Overlay() != left.overlay || i == focused_ || tile.session == nullptr)
            continue;
        ThermalView& thermal = tile.session->capture().Thermal();
        tile.regions.Show(thermal, left.identity, left.setup);
        tile.regions.ApplySpan(thermal, OverridesSpan());
        return;
    }
}

const TileRegions* CameraWall::Regions(int index) const
{
    return index >= 0 && index < TileCount() ? &tiles_[index]->regions : nullptr;
}

CChildView* CameraWall::FocusedView() const
{
    return tiles_[focused_]->widget->View();
}

WallTile* CameraWall::TileWidget(int index) const
{
    return index >= 0 && index < TileCount() ? tiles_[index]->widget : nullptr;
}

CameraSession* CameraWall::TileSession(int index) const
{
    return index >= 0 && index < TileCount() ? tiles_[index]->session : nullptr;
}

std::string CameraWall::TileIdentity(int index) const
{
    return index >= 0 && index < TileCount() ? tiles_[index]->identity : std::string();
}

CameraSession* CameraWall::SessionOf(const CChildView* view) const
{
    // The widget is checked because EndSession leaves a tile without one.
    for (const auto& tile : tiles_)
        if (tile->widget != nullptr && tile->widget->View() == view)
            return tile->session;
    return nullptr;
}

std::vector<std::string> CameraWall::Entries() const
{
    if (!shown_)
        return entries_;
    std::vector<std::string> all;
    for (const auto& tile : tiles_)
        if (!tile->identity.empty())
            all.push_back(tile->identity);
    return all;
}

// Does nothing without a store hook or during Restore. The enlarged tile is not part of what is
// written, so a restored wall starts with none enlarged.
void CameraWall::Save() const
{
    if (!hooks_.store || restoring_)
        return;
    SavedWall wall;
    wall.tiles = Entries();
    wall.layout = layout_;
    wall.shown = shown_;
    wall.commonSpan = commonSpan_;
    if (shown_) {
        // The focus is looked up in the saved list, which leaves out tiles without an identity.
        // With an empty tile followed by A and B and the focus on B, the tile index is 2 but the
        // saved one is 1. A focused tile without a camera is saved as 0.
        const auto at = std::find(wall.tiles.begin(), wall.tiles.end(), tiles_[focused_]->identity);
        wall.focused = at == wall.tiles.end() ? 0 : static_cast<int>(at - wall.tiles.begin());
    }
    const std::unique_ptr<QSettings> store = hooks_.store();
    WriteSavedWall(*store, wall);
}
