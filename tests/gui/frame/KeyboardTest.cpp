#include "CChildView.h"
#include "CMainFrame.h"
#include "HeldKey.h"
#include "CameraKeys.h"
#include "CDevice.h"
#include "CommandIds.h"
#include "DeviceRefresh.h"
#include "FormatBar.h"
#include "ICameraWriter.h"
#include "KeyPreFilter.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

namespace {

MainFrameOptions NoWorkers()
{
    MainFrameOptions options;
    options.startWorkers = false;
    return options;
}

// Records the focus writes of the camera keys against one newer camera.
class FocusWriter : public ICameraWriter {
public:
    FocusWriter() { device.useFrameHeader = 1; }
    CDevice* currentDevice() const override { return const_cast<CDevice*>(&device); }
    int SetByteResource(const std::string& path, std::int8_t value) override { return Record(path, value); }
    int SetIntResource(const std::string& path, std::int32_t value) override { return Record(path, value); }
    int SetStringResource(const std::string& path, const std::string& text) override
    {
        writes << QString::fromStdString(path + "=" + text);
        return 0;
    }
    CDevice device;
    QStringList writes;

private:
    int Record(const std::string& path, int value)
    {
        writes << QString::fromStdString(path + "=" + std::to_string(value));
        return 0;
    }
};

// Answers nothing as handled and records the keys offered, as "down F11", "up F11", "repeat Up".
class RecordingKeys : public ICameraKeyHandler {
public:
    bool HandleCameraKey(const KeyMessage& message) override
    {
        const QString kind = !message.keyDown ? "up" : message.autoRepeat ? "repeat" : "down";
        offered << kind + " " + QString::number(message.virtualKey, 16);
        return false;
    }
    QStringList offered;
};

// A camera current, not played: an entry added by address, 127.0.1.2, where nothing listens.
bool MakeCameraCurrent(CMainFrame& frame)
{
    DeviceList& devices = frame.refresh().devices();
    return devices.SetCurrentDevice(devices.FindByMenuId(frame.refresh().AddManualEntry(0x7F000102)));
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void heldFocusKeyStartsOnceAndStopsOnce();
    void heldNavigationKeyGivesRepeatsAndOneRelease();
    void unmarkedRepeatPairsAreRepeats();
    void tabWithCameraCurrentLeavesFocusInView();
    void openListTakesItsKeysWithoutPressingButtons();
    void cameraKeysAreNoShortcutsWhileACameraIsCurrent();
    void menuClosedWithEscapeLeavesTheKeysToTheCamera();
    void keysNobodyAnswersAreSaidOnce();
};

void KeyboardTest::heldFocusKeyStartsOnceAndStopsOnce()
{
    CMainFrame frame(NoWorkers());
    FocusWriter writer;
    CameraKeys keys(writer);
    frame.SetCameraKeyHandler(&keys);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    HoldKey(frame.windowHandle(), Qt::Key_F11, 4);
    // 50 for the press and each repeat, never a 0 in between, one 0 at the real release.
    QTRY_COMPARE(writer.writes, QStringList({".system.focus.speed=50", ".system.focus.speed=50", ".system.focus.speed=50",
                                         ".system.focus.speed=50", ".system.focus.speed=50", ".system.focus.speed=0"}));
}

void KeyboardTest::heldNavigationKeyGivesRepeatsAndOneRelease()
{
    CMainFrame frame(NoWorkers());
    RecordingKeys keys;
    frame.SetCameraKeyHandler(&keys);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    HoldKey(frame.windowHandle(), Qt::Key_Up, 2);
    QTRY_COMPARE(keys.offered, QStringList({"down 26", "repeat 26", "repeat 26", "up 26"}));

    keys.offered.clear();
    QTest::keyClick(frame.windowHandle(), Qt::Key_F, Qt::AltModifier);  // opens File, freezes nothing
    QVERIFY(keys.offered.isEmpty());
}

// X's pairs as Qt sometimes passes them on: release and press not marked as auto-repeat, but with
// one server time.
void KeyboardTest::unmarkedRepeatPairsAreRepeats()
{
    CMainFrame frame(NoWorkers());
    RecordingKeys keys;
    frame.SetCameraKeyHandler(&keys);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    auto send = [&frame](QEvent::Type type, int key, quint64 time) {
        QKeyEvent event(type, key, Qt::NoModifier);
        event.setTimestamp(time);
        QApplication::sendEvent(frame.view(), &event);
    };
    send(QEvent::KeyPress, Qt::Key_F11, 1000);
    for (quint64 time : {1300u, 1340u, 1380u}) {
        send(QEvent::KeyRelease, Qt::Key_F11, time);
        send(QEvent::KeyPress, Qt::Key_F11, time);
    }
    send(QEvent::KeyRelease, Qt::Key_F11, 1400);
    send(QEvent::KeyPress, Qt::Key_Up, 1401);  // another key: the release before it was real
    send(QEvent::KeyRelease, Qt::Key_Up, 1500);
    QTRY_COMPARE(keys.offered, QStringList({"down 7a", "repeat 7a", "repeat 7a", "repeat 7a", "up 7a", "down 26",
                                            "up 26"}));
}

void KeyboardTest::tabWithCameraCurrentLeavesFocusInView()
{
    CMainFrame frame(NoWorkers());
    RecordingKeys keys;
    frame.SetCameraKeyHandler(&keys);
    // A camera current, not played (no message of a failed playback comes between the keys).
    DeviceList& devices = frame.refresh().devices();
    QVERIFY(devices.SetCurrentDevice(devices.FindByMenuId(frame.refresh().AddManualEntry(0x7F000102))));
    frame.formatBar()->EnableBox(FormatBox::VideoFormat, true);
    frame.formatBar()->EnableBox(FormatBox::FrameRate, true);
    frame.formatBar()->EnableBox(FormatBox::TemperatureFormat, true);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    frame.view()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), frame.view());

    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(frame.windowHandle(), key);
        QCOMPARE(QApplication::focusWidget(), frame.view());
    }
    // Each Tab still pressed the camera's button. (Qt Test gives a press the time of the release
    // before it, as X does for repeats.)
    QCOMPARE(keys.offered.filter(QRegularExpression("^(down|repeat) 9$")).size(), 4);
    // The boxes still take the mouse.
    QTest::mouseClick(frame.formatBar()->Box(FormatBox::TemperatureFormat), Qt::LeftButton);
    QTRY_VERIFY(frame.formatBar()->Box(FormatBox::TemperatureFormat)->view()->isVisible());
    frame.formatBar()->Box(FormatBox::TemperatureFormat)->hidePopup();
    QCOMPARE(QApplication::focusWidget(), frame.view());
}

void KeyboardTest::openListTakesItsKeysWithoutPressingButtons()
{
    CMainFrame frame(NoWorkers());
    RecordingKeys keys;
    frame.SetCameraKeyHandler(&keys);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QComboBox* box = frame.formatBar()->Box(FormatBox::TemperatureFormat);
    box->setEnabled(true);
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());

    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QVERIFY(keys.offered.isEmpty());
    QCOMPARE(box->currentIndex(), 1);
}

// F5 is a camera button in every profile but the older one, where it sends nothing. While a
// camera is current it presses that button and nothing else: not Scan Again, and not even a
// command of the window bound to F5. Scan Again has a key of its own that no camera uses.
void KeyboardTest::cameraKeysAreNoShortcutsWhileACameraIsCurrent()
{
    MainFrameOptions options = NoWorkers();
    options.networkDiscovery = false;
    CMainFrame frame(options);
    FocusWriter writer;
    CameraKeys keys(writer);
    frame.SetCameraKeyHandler(&keys);
    QSignalSpy scans(frame.Action(CommandId::ScanAgain), &QAction::triggered);
    DeviceList& devices = frame.refresh().devices();
    QVERIFY(devices.SetCurrentDevice(devices.FindByMenuId(frame.refresh().AddManualEntry(0x7F000102))));
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    struct Column {
        const char* profile;
        int useFrameHeader;
        const char* description;
        bool telnet;
        QStringList writes;
    };
    const Column columns[] = {
        {"supervisor", 1, "VEXO T777", false, {".appl.supv.exec=bt f5"}},
        {"telnet", 1, "VEXO Network Camera", true, {".gui.button=f5"}},
        {"newer", 1, "CalorScan KR 910", false, {".gui.button=-A"}},
        {"older", 0, "VEXO Network Camera", false, {}},
    };
    for (const Column& column : columns) {
        writer.device.useFrameHeader = column.useFrameHeader;
        writer.device.description = column.description;
        writer.device.telnetButtons = column.telnet;
        writer.device.supervisorButtons = false;
        writer.writes.clear();
        QTest::keyClick(frame.windowHandle(), Qt::Key_F5);
        QCOMPARE(writer.writes, column.writes);
        QVERIFY2(scans.isEmpty(), column.profile);
    }

    QTest::keyClick(frame.windowHandle(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(scans.size(), 1);
    // No command of the window has a key of the camera tables (keys held with Alt are the menus').
    for (const QAction* action : frame.findChildren<QAction*>()) {
        for (const QKeySequence& shortcut : action->shortcuts())
            for (int i = 0; i < shortcut.count(); ++i) {
                const QKeyCombination key = shortcut[i];
                QVERIFY2((key.keyboardModifiers() & Qt::AltModifier)
                             || !IsCameraTableKey(KeyPreFilter::VirtualKeyOf(key.key())),
                         qPrintable(action->text() + " " + shortcut.toString()));
            }
    }

    // Even a command bound to a camera key waits while a camera is current, and without one the
    // key is the window's again.
    auto* boundToF5 = new QAction(&frame);
    boundToF5->setShortcut(QKeySequence(Qt::Key_F5));
    frame.addAction(boundToF5);
    QSignalSpy f5Commands(boundToF5, &QAction::triggered);
    QTest::keyClick(frame.windowHandle(), Qt::Key_F5);
    QVERIFY(f5Commands.isEmpty());
    QVERIFY(devices.SetCurrentDevice(nullptr));
    QTest::keyClick(frame.windowHandle(), Qt::Key_F5);
    QCOMPARE(f5Commands.size(), 1);
}

// Esc closes a menu and leaves the menu bar in keyboard navigation; while a camera is current
// the keys that follow are the camera's alone: no menu opens again, none is walked to.
void KeyboardTest::menuClosedWithEscapeLeavesTheKeysToTheCamera()
{
    CMainFrame frame(NoWorkers());
    RecordingKeys keys;
    frame.SetCameraKeyHandler(&keys);
    QVERIFY(MakeCameraCurrent(frame));
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    for (QMenu* menu : {frame.devicesPopup(), frame.menuBar()->findChild<QMenu*>()}) {
        frame.menuBar()->setActiveAction(menu->menuAction());
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        frame.activateWindow();  // as the window manager does once the menu is gone
        QTRY_COMPARE(QApplication::focusWidget(), frame.view());
        keys.offered.clear();
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QTest::qWait(20);
            for (const QMenu* any : frame.menuBar()->findChildren<QMenu*>())
                QVERIFY2(!any->isVisible(), qPrintable(any->title()));
            QVERIFY(frame.menuBar()->activeAction() == nullptr);
        }
        QCOMPARE(keys.offered.filter(QRegularExpression("^down ")).size(), 5);
    }
}

// The window's own keys against a camera address where nothing listens (127.0.1.2): the status
// bar says so at the first press, and the presses that follow do not say it again.
void KeyboardTest::keysNobodyAnswersAreSaidOnce()
{
    MainFrameOptions options = NoWorkers();
    options.networkDiscovery = false;
    CMainFrame frame(options);
    QVERIFY(MakeCameraCurrent(frame));
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QStatusBar* bar = frame.statusBar();

    QTest::keyClick(frame.windowHandle(), Qt::Key_Up);
    QTRY_VERIFY2(bar->currentMessage().endsWith(QStringLiteral("(127.0.1.2) does not answer the keys")),
                 qPrintable(bar->currentMessage()));
    bar->showMessage(QStringLiteral("something else"));
    QTest::keyClick(frame.windowHandle(), Qt::Key_Down);
    QTest::qWait(100);
    QCOMPARE(bar->currentMessage(), QStringLiteral("something else"));
}

QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
