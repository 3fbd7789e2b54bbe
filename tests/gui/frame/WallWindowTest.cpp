// The camera wall in the window, without any camera answering: tiles of cameras not listed say
// "not answering"; PageDown/PageUp (the window's shortcuts) and a removal move the focus, the
// window's view follows the focused tile; a tile enlarged hides the others; F8 leaves the wall for
// the focused tile alone and the list stays; every change is kept in the store the window is given.
// Every tile draws its own camera's kept regions; the focused tile's are the editor's, and what
// is edited there stays on the tile when the focus moves on.

#include "CChildView.h"
#include "CMainFrame.h"
#include "CDevice.h"
#include "CVMR_Capture.h"
#include "CameraSession.h"
#include "CameraWall.h"
#include "MeasurementControls.h"
#include "PictureArea.h"
#include "ThermalView.h"
#include "DeviceRefresh.h"
#include "CommandIds.h"
#include "SavedWall.h"
#include "WallTile.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;
constexpr std::uint16_t kRoom = 29315;  // 20 °C in 0.01 K
constexpr std::uint16_t kHot = 31315;   // 40 °C

// A frame of room temperature with one hot pixel at (40, 30), mapped into a tile's thermal view
// as its sink would map it (no camera plays here, so no streaming thread maps alongside).
void MapFrame(ThermalView& thermal)
{
    std::vector<std::uint16_t> counts(static_cast<std::size_t>(kWidth) * kHeight, kRoom);
    counts[30 * kWidth + 40] = kHot;
    std::vector<std::uint32_t> picture(counts.size(), 0);
    thermal.SetScale(TemperatureScale::CentiKelvin);
    thermal.Map(counts.data(), kWidth, kHeight, kWidth * 2, reinterpret_cast<std::uint8_t*>(picture.data()), kWidth * 4);
}

// The wall's store in a folder of the test's own, and the window's options that use it (no
// discovery workers).
struct WallStore {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("wall.ini"));

    std::optional<SavedWall> Read() const
    {
        QSettings store(path, QSettings::IniFormat);
        return ReadSavedWall(store);
    }
    MainFrameOptions Options() const
    {
        MainFrameOptions options;
        options.startWorkers = false;
        options.wallStore = [file = path] { return std::make_unique<QSettings>(file, QSettings::IniFormat); };
        return options;
    }
};

// A left click on a view over frame pixel (x, y).
void Click(CChildView& view, int x, int y)
{
    const QSize client = view.ClientSize();
    const PixelRect shown = LetterboxRect(kWidth, kHeight, client.width(), client.height());
    const QPoint at = view.contentsRect().topLeft() + QPoint(shown.x + (2 * x + 1) * shown.width / (2 * kWidth),
                                                             shown.y + (2 * y + 1) * shown.height / (2 * kHeight));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    }
}

std::vector<std::string> Labels(const std::vector<MeasurementRegion>& regions)
{
    std::vector<std::string> labels;
    for (const MeasurementRegion& region : regions)
        labels.push_back(region.label);
    return labels;
}

MeasurementSetup KeptSetup(const std::string& identity)
{
    QSettings store;
    return LoadSetup(store, identity);
}

}  // namespace

class WallWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());  // the measuring setups' store
    }
    void tilesFocusEnlargeRemoveAndLeave();
    void currentCameraAddedAndChosenFromTheDevicesMenu();
    void everyTileShowsItsOwnCamerasRegions();

private:
    QTemporaryDir config_;
};

void WallWindowTest::tilesFocusEnlargeRemoveAndLeave()
{
    const WallStore store;
    const auto kept = [&store] { return store.Read(); };
    CMainFrame frame(store.Options());
    frame.resize(900, 700);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));

    // Addresses no one lists: the tiles wait for their cameras.
    frame.StartWall(SavedWall{{"127.77.30.1", "127.77.30.2", "127.77.30.3"}, WallLayout::Automatic, true, 1, false});
    CameraWall& wall = *frame.wall();
    QVERIFY(wall.IsShown());
    QVERIFY(frame.Action(WallCommandId::Wall)->isChecked());
    QCOMPARE(wall.TileCount(), 3);
    QCOMPARE(wall.FocusedIndex(), 1);
    QCOMPARE(wall.TileIdentity(1), std::string("127.77.30.2"));
    for (int i = 0; i < 3; ++i)
        QTRY_VERIFY2(wall.TileWidget(i)->Caption().contains(QStringLiteral("not answering")),
                     qPrintable(wall.TileWidget(i)->Caption()));
    // Three tiles on 2 x 2: two side by side, the third below.
    const QPoint first = wall.TileWidget(0)->pos();
    QCOMPARE(wall.TileWidget(1)->pos().y(), first.y());
    QVERIFY(wall.TileWidget(1)->pos().x() > first.x());
    QVERIFY(wall.TileWidget(2)->pos().y() > first.y());

    // PageDown and PageUp move the focus around the ends; the window's view is the focused tile's.
    QTest::keyClick(&frame, Qt::Key_PageDown);
    QCOMPARE(wall.FocusedIndex(), 2);
    QCOMPARE(frame.view(), wall.TileWidget(2)->View());
    QCOMPARE(frame.view()->objectName(), QStringLiteral("view"));
    QCOMPARE(wall.TileWidget(1)->View()->objectName(), QStringLiteral("tileView"));
    QVERIFY(wall.TileWidget(2)->HasFocusedLook());
    QVERIFY(!wall.TileWidget(1)->HasFocusedLook());
    QTest::keyClick(&frame, Qt::Key_PageDown);
    QCOMPARE(wall.FocusedIndex(), 0);
    QTest::keyClick(&frame, Qt::Key_PageUp);
    QCOMPARE(wall.FocusedIndex(), 2);
    QCOMPARE(kept()->focused, 2);

    // Enlarged: the tile fills the wall, the others are not shown; again: back.
    wall.ToggleEnlarged(1);
    QCOMPARE(wall.FocusedIndex(), 1);
    QTRY_VERIFY(wall.TileWidget(0)->isHidden() && wall.TileWidget(2)->isHidden());
    QVERIFY(wall.TileWidget(1)->isVisible());
    wall.ToggleEnlarged(1);
    QTRY_VERIFY(wall.TileWidget(0)->isVisible() && wall.TileWidget(2)->isVisible());

    // The focused tile removed: the next one takes the focus and its place.
    wall.Remove(1);
    QCOMPARE(wall.TileCount(), 2);
    QCOMPARE(wall.FocusedIndex(), 1);
    QCOMPARE(wall.TileIdentity(1), std::string("127.77.30.3"));
    QCOMPARE(frame.view(), wall.TileWidget(1)->View());
    QCOMPARE(kept(), (SavedWall{{"127.77.30.1", "127.77.30.3"}, WallLayout::Automatic, true, 1, false}));

    // A layout chosen is kept; F8 leaves the wall for the focused tile alone, the list stays.
    frame.OnCmdMsg(WallCommandId::Layout1x2);
    QCOMPARE(kept()->layout, WallLayout::OneByTwo);
    QTest::keyClick(&frame, Qt::Key_F8);
    QVERIFY(!wall.IsShown());
    QVERIFY(!frame.Action(WallCommandId::Wall)->isChecked());
    QCOMPARE(wall.TileCount(), 1);
    QCOMPARE(frame.view(), wall.FocusedView());
    QCOMPARE(kept(), (SavedWall{{"127.77.30.1", "127.77.30.3"}, WallLayout::OneByTwo, false, 0, false}));
    QTest::keyClick(&frame, Qt::Key_F8);
    QCOMPARE(wall.TileCount(), 2);
    QVERIFY(kept()->shown);
}

// Cameras on loopback addresses where nothing listens: their builds fail at once, nothing leaves
// the machine.
void WallWindowTest::currentCameraAddedAndChosenFromTheDevicesMenu()
{
    const WallStore store;
    const auto kept = [&store] { return store.Read(); };
    CMainFrame frame(store.Options());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    const std::uint32_t first = frame.refresh().AddManualEntry(0x7F4D1E09);   // 127.77.30.9
    const std::uint32_t second = frame.refresh().AddManualEntry(0x7F4D1E0A);  // 127.77.30.10
    frame.OnCmdMsg(first);
    CameraWall& wall = *frame.wall();

    // Kept for the wall while the single view shows it; F8 shows the wall with it focused.
    frame.OnCmdMsg(WallCommandId::AddCurrentCamera);
    QCOMPARE(kept(), (SavedWall{{"127.77.30.9"}, WallLayout::Automatic, false, 0, false}));
    QTest::keyClick(&frame, Qt::Key_F8);
    QVERIFY(wall.IsShown());
    QCOMPARE(wall.TileCount(), 1);
    QTRY_VERIFY2(wall.TileWidget(0)->Caption().startsWith(QStringLiteral("IR Camera (127.77.30.9)")),
                 qPrintable(wall.TileWidget(0)->Caption()));

    // A second camera as a tile of its own (a tile's menu), then chosen in the Devices menu: its
    // tile is focused, no third tile is made, the current device is that camera.
    wall.AddCamera(second);
    QCOMPARE(wall.TileCount(), 2);
    QCOMPARE(wall.FocusedIndex(), 0);
    frame.OnCmdMsg(second);
    QCOMPARE(wall.TileCount(), 2);
    QCOMPARE(wall.FocusedIndex(), 1);
    QVERIFY(frame.refresh().devices().currentDevice() != nullptr);
    QCOMPARE(frame.refresh().devices().currentDevice()->menuId, second);
    QCOMPARE(kept()->tiles, (std::vector<std::string>{"127.77.30.9", "127.77.30.10"}));
}

// Three cameras with setups of their own (a box; a spot and an isotherm; nothing): each tile draws
// its camera's with live readings, and a tile without any carries no overlay. A spot added in the
// focused tile stays on it, read only, when the focus moves on; the next tile's overlay is the
// editor's with that camera's setup; emptied there, it leaves its tile without an overlay; back
// on the first, nothing of it was lost. The focused tile removed, then the wall left.
void WallWindowTest::everyTileShowsItsOwnCamerasRegions()
{
    const std::string a = "127.77.30.21";
    const std::string b = "127.77.30.22";
    const std::string c = "127.77.30.23";
    {
        QSettings store;
        MeasurementSetup boxed;
        boxed.regions = {{BoxRegion{30, 20, 20, 20}, "Bx1", std::nullopt}};
        SaveSetup(store, a, boxed);
        MeasurementSetup spotted;
        spotted.regions = {{SpotRegion{40, 30, false}, "Sp1", std::nullopt}};
        spotted.isotherm = Isotherm{IsothermBand::Above, 303.15, 0};
        spotted.span = FixedSpan{288.15, 313.15, true};
        SaveSetup(store, b, spotted);
    }
    MainFrameOptions options;
    options.startWorkers = false;
    CMainFrame frame(std::move(options));
    frame.resize(900, 700);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.StartWall(SavedWall{{a, b, c}, WallLayout::Automatic, true, 0, false});
    CameraWall& wall = *frame.wall();
    MeasurementControls& editor = *frame.measurement();
    const auto thermal = [&wall](int index) -> ThermalView& { return wall.TileSession(index)->capture().Thermal(); };
    const auto scene = [&wall](int index) { return wall.Regions(index)->Overlay()->Scene(); };

    // Each tile its own camera's; the focused one's overlay is the editor's, with its camera's setup.
    QTRY_COMPARE(editor.CameraLoaded(), a);
    QCOMPARE(&editor.Overlay(), wall.Regions(0)->Overlay().get());
    QCOMPARE(Labels(editor.Editor().Regions()), std::vector<std::string>{"Bx1"});
    QVERIFY(wall.Regions(1)->Shows(b));
    QCOMPARE(Labels(scene(1).regions), std::vector<std::string>{"Sp1"});
    QVERIFY(scene(1).isotherm.has_value());
    QCOMPARE(thermal(1).CurrentOverlay(), std::static_pointer_cast<ThermalView::Overlay>(wall.Regions(1)->Overlay()));
    QVERIFY(wall.Regions(2)->Shows(c));
    QVERIFY(!wall.Regions(2)->Draws());
    QVERIFY(thermal(2).CurrentOverlay() == nullptr);  // nothing to draw costs its frames nothing
    for (int i = 0; i < 3; ++i)
        QVERIFY(wall.Regions(i)->Overlay() != wall.Regions((i + 1) % 3)->Overlay());
    // A tile not focused reads its regions on its own frames.
    MapFrame(thermal(1));
    const MeasuredFrame read = wall.Regions(1)->Overlay()->Latest();
    QVERIFY(read.hasCounts);
    QCOMPARE(read.readings.size(), std::size_t(1));
    QCOMPARE(*read.readings.front().average, 313.15);
    // Its camera's fixed span too, once its stream's unit is known; the one span for all tiles
    // holds over it while it is on.
    QTRY_VERIFY(thermal(1).FixedSpan().has_value());
    QCOMPARE(thermal(1).FixedSpan()->low, 28815.0);
    QCOMPARE(thermal(1).FixedSpan()->high, 31315.0);
    wall.SetCommonSpan(true);
    wall.OnTick();
    QCOMPARE(thermal(1).FixedSpan()->low, 29315.0);  // the frames shown: 20 to 40 °C
    wall.SetCommonSpan(false);
    QCOMPARE(thermal(1).FixedSpan()->low, 28815.0);

    // A spot added on the focused tile with the mouse; the focus moves on.
    MapFrame(thermal(0));
    editor.SetTool(MeasureTool::Spot);
    Click(*wall.TileWidget(0)->View(), 100, 80);
    QCOMPARE(Labels(editor.Editor().Regions()), (std::vector<std::string>{"Bx1", "Sp1"}));
    QVERIFY(!editor.Editor().Selected().empty());
    QTest::keyClick(&frame, Qt::Key_PageDown);
    QCOMPARE(wall.FocusedIndex(), 1);

    // The tile left shows the setup as just edited, read only, on its own frames.
    QVERIFY(wall.Regions(0)->Shows(a));
    QCOMPARE(Labels(scene(0).regions), (std::vector<std::string>{"Bx1", "Sp1"}));
    QVERIFY(scene(0).selected.empty());
    QCOMPARE(thermal(0).CurrentOverlay(), std::static_pointer_cast<ThermalView::Overlay>(wall.Regions(0)->Overlay()));
    MapFrame(thermal(0));
    QCOMPARE(wall.Regions(0)->Overlay()->Latest().readings.size(), std::size_t(2));
    QCOMPARE(Labels(KeptSetup(a).regions), (std::vector<std::string>{"Bx1", "Sp1"}));
    // The tile focused now: its overlay the editor's, its camera's setup in it at once.
    QCOMPARE(editor.CameraLoaded(), b);
    QCOMPARE(&editor.Overlay(), wall.Regions(1)->Overlay().get());
    QCOMPARE(Labels(scene(1).regions), std::vector<std::string>{"Sp1"});
    QVERIFY(editor.Setup().isotherm.has_value());

    // Emptied there (the spot selected with the mouse and deleted, the isotherm off): back on the
    // first tile, the second draws nothing and carries no overlay; the first has all it had.
    editor.SetTool(MeasureTool::None);
    Click(*wall.TileWidget(1)->View(), 40, 30);
    QCOMPARE(editor.Editor().Selected(), std::string("Sp1"));
    QVERIFY(editor.DeleteSelected());
    editor.SetIsotherm(std::nullopt);
    QTest::keyClick(&frame, Qt::Key_PageUp);
    QCOMPARE(wall.FocusedIndex(), 0);
    QVERIFY(wall.Regions(1)->Shows(b));
    QVERIFY(!wall.Regions(1)->Draws());
    QVERIFY(thermal(1).CurrentOverlay() == nullptr);
    QVERIFY(KeptSetup(b).regions.empty());
    QCOMPARE(editor.CameraLoaded(), a);
    QCOMPARE(Labels(editor.Editor().Regions()), (std::vector<std::string>{"Bx1", "Sp1"}));
    QCOMPARE(thermal(0).CurrentOverlay(), std::static_pointer_cast<ThermalView::Overlay>(wall.Regions(0)->Overlay()));

    // The focused tile, drawing regions, removed: the next one takes the focus and the editor;
    // then the wall left for it alone.
    wall.Remove(0);
    QCOMPARE(wall.TileCount(), 2);
    QCOMPARE(editor.CameraLoaded(), b);
    QCOMPARE(&editor.Overlay(), wall.Regions(0)->Overlay().get());
    QTest::keyClick(&frame, Qt::Key_F8);
    QVERIFY(!wall.IsShown());
    QCOMPARE(wall.TileCount(), 1);
    QCOMPARE(editor.CameraLoaded(), b);
    QCOMPARE(&editor.Overlay(), wall.Regions(0)->Overlay().get());
}

QTEST_MAIN(WallWindowTest)
#include "WallWindowTest.moc"
