// The camera wall in the window, without any camera answering: tiles of cameras not listed say
// "not answering"; PageDown/PageUp (the window's shortcuts) and a removal move the focus, the
// window's view follows the focused tile; a tile enlarged hides the others; F8 leaves the wall for
// the focused tile alone and the list stays; every change is kept in the store the window is given.

#include "CChildView.h"
#include "CMainFrame.h"
#include "CDevice.h"
#include "CameraWall.h"
#include "DeviceRefresh.h"
#include "CommandIds.h"
#include "SavedWall.h"
#include "WallTile.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class WallWindowTest : public QObject {
    Q_OBJECT
private slots:
    void tilesFocusEnlargeRemoveAndLeave();
    void currentCameraAddedAndChosenFromTheDevicesMenu();
};

void WallWindowTest::tilesFocusEnlargeRemoveAndLeave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wall.ini"));
    const auto kept = [&path] {
        QSettings store(path, QSettings::IniFormat);
        return ReadSavedWall(store);
    };
    MainFrameOptions options;
    options.startWorkers = false;
    options.wallStore = [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
    CMainFrame frame(std::move(options));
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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wall.ini"));
    const auto kept = [&path] {
        QSettings store(path, QSettings::IniFormat);
        return ReadSavedWall(store);
    };
    MainFrameOptions options;
    options.startWorkers = false;
    options.wallStore = [path] { return std::make_unique<QSettings>(path, QSettings::IniFormat); };
    CMainFrame frame(std::move(options));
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

QTEST_MAIN(WallWindowTest)
#include "WallWindowTest.moc"
