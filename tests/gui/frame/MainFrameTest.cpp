/*
 * Drives a complete main window inside the test process and checks its title, bars, menus, device
 * list and key handling. Commands go in as a user would give them, through menu actions, OnCmdMsg
 * or simulated key events, and the outcome is read back from the widgets and the device list. Much
 * of the window's reaction arrives through the event loop, so the tests run pending events or poll
 * with QTRY macros before they look. A click in a modal dialog has to be scheduled before the
 * command that opens the dialog, since that command returns only after the dialog is closed.
 */
#include "CAddDeviceDlg.h"
#include "CChildView.h"
#include "CIPAddressCtrl.h"
#include "CMainFrame.h"
#include "DevicesMenu.h"
#include "MessageBoxCloser.h"
#include "CommandIds.h"
#include "DeviceRefresh.h"
#include "DevicesMenu.h"
#include "FormatBar.h"
#include "FrameServices.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace {

// Answers "handled" for the keys it is told to and records every key it is offered.
class RecordingKeys : public ICameraKeyHandler {
public:
    // The return value decides the key's further way: true keeps it from the window, false lets it
    // go on to shortcuts and widgets.
    bool HandleCameraKey(const KeyMessage& message) override
    {
        // Recorded before the answer is worked out, so declined keys show up in the list as well
        // as handled ones.
        offered.push_back(message);
        return handledKeys.count(message.virtualKey) != 0;
    }
    // Virtual key codes, not Qt key values. Left empty, the handler declines every key and only
    // records.
    std::set<int> handledKeys;
    std::vector<KeyMessage> offered;
};

// With the workers off no enumeration pass empties the list, so entries a test adds by hand stay
// where it put them.
MainFrameOptions NoWorkers()
{
    MainFrameOptions options;
    options.startWorkers = false;
    return options;
}

// Clicks a button of the next modal dialog once it is up.
void ClickInNextDialog(const QString& buttonText, std::function<void(QDialog&)> before = {})
{
    // The zero timer fires only once an event loop runs, which here is the dialog's own. The
    // lambda holds copies of both arguments because this function has returned by then.
    QTimer::singleShot(0, [buttonText, before] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // A failed check here marks the test as failed but leaves only this lambda; the test
        // function itself carries on.
        QVERIFY(dialog != nullptr);
        // Runs while the dialog is still open, so a test can fill in fields before the button is
        // pressed.
        if (before)
            before(*dialog);
        // The text must match exactly, and a mnemonic's ampersand counts as part of it. Without a
        // match nothing is clicked and the dialog stays open.
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            if (button->text() == buttonText)
                button->click();
    });
}

// The popup's items without the window's own commands kept at the bottom of the Devices menu.
QList<QAction*> Items(QMenu* menu)
{
    QList<QAction*> items;
    // An action that lacks the property gives an invalid variant, which reads as false, so
    // ordinary entries and separators are kept.
    for (QAction* action : menu->actions())
        if (!action->property(DevicesMenu::kFixedProperty).toBool())
            items << action;
    return items;
}

QStringList MenuTexts(QMenu* menu)
{
    QStringList texts;
    // Separators are written as "-" so that one list comparison checks the grouping along with the
    // order.
    for (QAction* action : Items(menu))
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

}  // namespace

// Qt Test runs the private slots in the order they are declared. Each builds its own objects on
// the stack, so the device list, the menu ids and the state of the bars start afresh in each test.
class MainFrameTest : public QObject {
    Q_OBJECT
private slots:
    void initialStateOfBarsAndTitle();
    void menusHoldTheirCommands();
    void devicesMenuEntriesAndCheckMark();
    void entriesBeyondTheTwentyFirstCanBeChosen();
    void labelsFromTheNetworkHaveNoMnemonics();
    void startupCamerasSurviveEnumerationAndFirstIsSelected();
    void addDeviceUntouchedDialogAndCancel();
    void addDeviceSameAddressTwice();
    void handledKeysNeverReachShortcuts();
    void keysOfModalDialogsAreNotOffered();
    void fullScreenMaximises();
    void currentDeviceRemovedDisablesTheBoxes();
    void cameraTextIsShownAsPlainText();
    void formatBoxesAreReadableAtTheVideoWidth();
};

void MainFrameTest::initialStateOfBarsAndTitle()
{
    CMainFrame frame(NoWorkers());
    frame.show();
    QCOMPARE(frame.windowTitle(), QStringLiteral("VEXO IR Camera Player version 2.1.4"));

    // Buttons and separators in bar order; "|" is a separator, lower case a hidden button.
    QStringList layout;
    // The bar is flattened into a list of command ids, so one comparison covers order, grouping
    // and visibility.
    for (QAction* action : frame.toolBar()->actions()) {
        if (action->isSeparator()) {
            layout << "|";
            continue;
        }
        const QString id = QString::number(action->property("commandId").toUInt());
        // A hidden action keeps its place in the order and gets a prefix, as in "hidden:32779";
        // the test would notice if it became visible or moved.
        layout << (action->isVisible() ? id : QStringLiteral("hidden:") + id);
    }
    QCOMPARE(layout, (QStringList{"32771", "32772", "|", "32777", "hidden:32779", "hidden:32780", "57664", "|",
                                  "32776", "32774", "32775", "|", "32782", "32783", "32784"}));
    QCOMPARE(frame.Action(CommandId::Snapshot)->toolTip(), QStringLiteral("Snapshot"));
    QCOMPARE(frame.Action(CommandId::Snapshot)->statusTip(), QStringLiteral("Snapshot from video stream"));

    FormatBar* bar = frame.formatBar();
    // No camera is current yet, so there is nothing to choose a format for and the three boxes
    // start disabled.
    QVERIFY(!bar->IsBoxEnabled(FormatBox::VideoFormat));
    QVERIFY(!bar->IsBoxEnabled(FormatBox::FrameRate));
    QVERIFY(!bar->IsBoxEnabled(FormatBox::TemperatureFormat));
    // Unlike the other two, which this test does not count, the temperature box has its items from
    // the start, with the first one selected.
    QCOMPARE(bar->ItemCount(FormatBox::TemperatureFormat), 3);
    QCOMPARE(bar->ItemText(FormatBox::TemperatureFormat, 1), std::string("Temp. 0.1K"));
    QCOMPARE(bar->ItemText(FormatBox::TemperatureFormat, 2), std::string("Temp 0.01K"));
    QCOMPARE(bar->SelectedIndex(FormatBox::TemperatureFormat), 0);
    QCOMPARE(bar->Box(FormatBox::VideoFormat)->toolTip(), QStringLiteral("Select video format"));

    QCOMPARE(frame.statusBar()->currentMessage(), QStringLiteral("Ready"));
    // The indicators are looked up by object name, so renaming those widgets makes this check
    // fail.
    for (const char* indicator : {"indicator59137", "indicator59138", "indicator59139"})
        QVERIFY(frame.statusBar()->findChild<QWidget*>(indicator) != nullptr);
}

void MainFrameTest::menusHoldTheirCommands()
{
    CMainFrame frame(NoWorkers());
    QStringList tops;
    for (QAction* top : frame.menuBar()->actions())
        tops << top->text();
    QCOMPARE(tops, (QStringList{"&File", "Devices", "Options", "&View", "&Help"}));

    const QList<QAction*> menus = frame.menuBar()->actions();
    QCOMPARE(MenuTexts(menus[0]->menu()), (QStringList{"Add Device...", "&Open Recording...", "&Export...",
                                                       "&Region Statistics", "-", "E&xit"}));
    // Scan Again carries the fixed property and is filtered out by Items, which leaves just the
    // separator. The next check therefore reads the unfiltered action list.
    QCOMPARE(MenuTexts(menus[1]->menu()), QStringList{"-"});
    QCOMPARE(menus[1]->menu()->actions().last(), frame.Action(CommandId::ScanAgain));
    QCOMPARE(frame.Action(CommandId::ScanAgain)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    QCOMPARE(MenuTexts(menus[2]->menu()),
             (QStringList{"Full screen", "Settings...", "Image Description...", "Text Comments...", "-",
                          "Record &Picture Too"}));
    QCOMPARE(MenuTexts(menus[3]->menu()),
             (QStringList{"&Toolbar", "&Status Bar", "-", "&Palette", "&Equalised Gain", "Degrees &Fahrenheit",
                          "&Measure", "-", "&Wall", "&Add Current Camera to Wall", "Wall &Layout",
                          "One Temperature &Span for All Tiles", "&Next Tile", "&Previous Tile"}));
    // The camera wall's keys are ones no camera table uses.
    QCOMPARE(frame.Action(WallCommandId::Wall)->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(frame.Action(WallCommandId::NextTile)->shortcut(), QKeySequence(Qt::Key_PageDown));
    QCOMPARE(frame.Action(WallCommandId::PreviousTile)->shortcut(), QKeySequence(Qt::Key_PageUp));
    // Submenus are reached by position, and separators count. In the View list above, 0 is the
    // tool bar, 3 the palette, 6 the measuring tools and 10 the wall layout, so an item inserted
    // earlier shifts these indexes.
    QCOMPARE(MenuTexts(menus[3]->menu()->actions()[10]->menu()), (QStringList{"&Automatic", "&1 x 2", "&2 x 2", "&3 x 3"}));
    QCOMPARE(MenuTexts(menus[3]->menu()->actions()[3]->menu()),
             (QStringList{"White hot", "Black hot", "Iron", "Rainbow"}));
    QCOMPARE(MenuTexts(menus[3]->menu()->actions()[6]->menu()),
             (QStringList{"&No Tool", "&Spot", "&Box", "&Line", "Spot Reads 3x3 &Mean", "-", "&Delete Region",
                          "&Alarm of Region...", "Emissivity of &Region...", "-", "&Emissivity...", "&Isotherm...",
                          "Fixed &Temperature Span...", "Line &Profile"}));
    QCOMPARE(MenuTexts(menus[4]->menu()), QStringList{"&About..."});
    QCOMPARE(frame.Action(CommandId::Exit)->statusTip(), QStringLiteral("Quit the application; prompts to save documents"));
    // Index 1 of the Options menu is "Settings...". The check ties the visible text to the command
    // id it sends.
    QCOMPARE(menus[2]->menu()->actions()[1]->property("commandId").toUInt(), CommandId::Settings);
}

void MainFrameTest::devicesMenuEntriesAndCheckMark()
{
    CMainFrame frame(NoWorkers());
    MessageBoxCloser closer;
    // Selection plays the camera: loopback addresses where nothing answers.
    const auto first = frame.refresh().AddManualEntry(0x7F000102);
    const auto second = frame.refresh().AddManualEntry(0x7F000103);
    // Lets pending events run so that the popup shows both additions before it is read.
    QCoreApplication::processEvents();
    // The separator takes index 0, so the first camera is action 1 and the second action 2 in the
    // lines below.
    QCOMPARE(MenuTexts(frame.devicesPopup()), (QStringList{"-", "IR Camera (127.0.1.2)", "IR Camera (127.0.1.3)"}));

    frame.devicesPopup()->actions()[2]->trigger();  // choose the second entry from the menu
    QCoreApplication::processEvents();
    QCOMPARE(frame.refresh().devices().currentDevice()->menuId, second);
    // Choosing an entry does more than mark it: playback has been started, even though nothing
    // answers at the address.
    QVERIFY(!frame.session().playback().IsStopped());

    // Whatever happened to the marks meanwhile, opening the popup marks the current device.
    frame.devicesPopup()->actions()[2]->setChecked(false);
    // Emitting the signal by hand runs the handlers that refresh the marks without putting a popup
    // on the screen.
    emit frame.devicesPopup()->aboutToShow();
    QVERIFY(frame.devicesPopup()->actions()[2]->isChecked());
    QVERIFY(!frame.devicesPopup()->actions()[1]->isChecked());
    Q_UNUSED(first);
}

void MainFrameTest::entriesBeyondTheTwentyFirstCanBeChosen()
{
    // Declared before the frame and so destroyed after it: message boxes raised while the window
    // is torn down still find it in place.
    MessageBoxCloser closer;  // nothing answers on the loopback addresses: playback reports it
    CMainFrame frame(NoWorkers());
    for (int i = 0; i < 22; ++i)
        frame.refresh().AddManualEntry(0x7F000201 + i);
    QCoreApplication::processEvents();
    const QList<QAction*> entries = Items(frame.devicesPopup());
    // The 22 cameras and the separator ahead of them, which puts the last camera at index 22.
    QCOMPARE(entries.size(), 23);
    // Ids are handed out upwards from 32788, so the 22nd camera gets 32788 + 21 = 32809.
    QCOMPARE(entries[22]->property("commandId").toUInt(), 32809u);
    QVERIFY(entries[22]->isEnabled());
    // Sends the id as a command, without the menu action, to show that the command routing also
    // covers ids this high.
    QVERIFY(frame.OnCmdMsg(32809));
    QVERIFY(frame.refresh().devices().currentDevice() != nullptr);
    QCOMPARE(QString::fromStdString(frame.refresh().devices().currentDevice()->address), QStringLiteral("127.0.2.22"));
    // Playback was started by the selection and is stopped here, before the frame goes out of
    // scope.
    frame.session().playback().OnStop();
}

void MainFrameTest::labelsFromTheNetworkHaveNoMnemonics()
{
    CMainFrame frame(NoWorkers());
    // Goes straight to the menu and bypasses the device list, since only the label matters here.
    frame.refresh().menu().AppendEntry(32788, "R&D Cam (10.0.0.7)");
    QCoreApplication::processEvents();
    const QList<QAction*> entries = Items(frame.devicesPopup());
    QCOMPARE(entries.size(), 2);
    // Doubled, the ampersand is shown as itself and no Alt+D shortcut appears.
    QCOMPARE(entries[1]->text(), QStringLiteral("R&&D Cam (10.0.0.7)"));
}

void MainFrameTest::startupCamerasSurviveEnumerationAndFirstIsSelected()
{
    MessageBoxCloser closer;
    // Built from the default options rather than NoWorkers, because the enumeration worker has to
    // run for this test.
    MainFrameOptions options;
    options.startupCameras = {0x7F000102, 0x7F000103};
    options.networkDiscovery = false;  // this test runs in the machine's own network namespace
    CMainFrame frame(options);  // workers on: the enumeration pass empties the list first
    // The selection follows the worker's pass, so the test polls for up to five seconds rather
    // than checking once.
    QTRY_VERIFY_WITH_TIMEOUT(frame.refresh().devices().currentDevice() != nullptr, 5000);
    QCOMPARE(QString::fromStdString(frame.refresh().devices().currentDevice()->address), QStringLiteral("127.0.1.2"));
    QCoreApplication::processEvents();
    // After the enumeration pass no separator stands ahead of the cameras, so the first one is at
    // index 0, not 1 as in the tests without workers.
    QCOMPARE(MenuTexts(frame.devicesPopup()), (QStringList{"IR Camera (127.0.1.2)", "IR Camera (127.0.1.3)"}));
    QVERIFY(frame.devicesPopup()->actions()[0]->isChecked());
}

void MainFrameTest::addDeviceUntouchedDialogAndCancel()
{
    CMainFrame frame(NoWorkers());
    // Scheduled first: the next call opens the dialog and does not return until this click has
    // closed it.
    ClickInNextDialog(QStringLiteral("Cancel"));
    frame.OnCmdMsg(CommandId::AddDevice);
    QCOMPARE(frame.refresh().devices().Count(), std::size_t{0});
    QCOMPARE(frame.refresh().devices().AllocateMenuId(), 32788u);  // Cancel allocated no id
    // Asking for the next free id also takes it, so it is handed back to leave the allocator as
    // Cancel left it.
    frame.refresh().devices().ReleaseMenuId(32788);

    ClickInNextDialog(QStringLiteral("OK"));
    frame.OnCmdMsg(CommandId::AddDevice);
    QCoreApplication::processEvents();
    // Untouched fields are accepted and read as zeros, so the entry is listed as 0.0.0.0.
    QCOMPARE(MenuTexts(frame.devicesPopup()), (QStringList{"-", "IR Camera (0.0.0.0)"}));
}

void MainFrameTest::addDeviceSameAddressTwice()
{
    MessageBoxCloser closer;  // nothing answers at the address: playback may say so
    CMainFrame frame(NoWorkers());
    for (int i = 0; i < 2; ++i) {
        ClickInNextDialog(QStringLiteral("OK"), [](QDialog& dialog) {
            auto* control = dialog.findChild<CIPAddressCtrl*>();
            // The third field left empty counts as 0.
            QTest::keyClicks(control->field(0), "127");
            // With only the first and last fields typed, the address is read as 127.0.0.2.
            QTest::keyClicks(control->field(3), "2");
        });
        frame.OnCmdMsg(CommandId::AddDevice);
    }
    QCoreApplication::processEvents();
    // The second time the camera listed at that address is chosen instead.
    QCOMPARE(MenuTexts(frame.devicesPopup()), (QStringList{"-", "IR Camera (127.0.0.2)"}));
    // Choosing the listed camera also makes it current, so a repeated address ends in a selection
    // and not in an error.
    QVERIFY(frame.refresh().devices().currentDevice() != nullptr);
    QCOMPARE(QString::fromStdString(frame.refresh().devices().currentDevice()->address), QStringLiteral("127.0.0.2"));
    QVERIFY(frame.devicesPopup()->actions()[1]->isChecked());
}

void MainFrameTest::handledKeysNeverReachShortcuts()
{
    CMainFrame frame(NoWorkers());
    RecordingKeys keys;
    keys.handledKeys = {VirtualKey::F1 + 10};  // F11
    // The handler lives on this function's stack, declared after the frame; the frame only gets a
    // pointer to it.
    frame.SetCameraKeyHandler(&keys);
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));

    // The two counters separate the cases: F11 is claimed by the handler and must not fire its
    // shortcut, while Ctrl+R is declined and must.
    int f11Shortcut = 0, scanShortcut = 0;
    auto* f11 = new QShortcut(QKeySequence(Qt::Key_F11), &frame);
    connect(f11, &QShortcut::activated, [&] { ++f11Shortcut; });
    // Ctrl+R is the key of the Devices menu's Scan Again.
    connect(frame.Action(CommandId::ScanAgain), &QAction::triggered, [&] { ++scanShortcut; });

    QTest::keyPress(frame.view(), Qt::Key_F11);
    QTest::keyRelease(frame.view(), Qt::Key_F11);
    QTest::keyClick(frame.view(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(f11Shortcut, 0);
    QCOMPARE(scanShortcut, 1);  // a key left unhandled goes on to the window

    // Each key-down and key-up is offered exactly once, in order (a key-up once it is sure to be
    // no auto-repeat).
    auto offered = [&keys] {
        // Reduces each message to its key code and direction, since the other fields do not matter
        // for the comparison.
        std::vector<std::pair<int, bool>> list;
        for (const KeyMessage& message : keys.offered)
            list.emplace_back(message.virtualKey, message.keyDown);
        return list;
    };
    const std::vector<std::pair<int, bool>> expected = {
        {VirtualKey::F1 + 10, true}, {VirtualKey::F1 + 10, false}, {'R', true}, {'R', false}};
    // Polls because a key-up is held back until it is known not to belong to an auto-repeat.
    // Comparing the whole list also catches doubled or swapped messages.
    QTRY_COMPARE(offered(), expected);
}

void MainFrameTest::keysOfModalDialogsAreNotOffered()
{
    CMainFrame frame(NoWorkers());
    RecordingKeys keys;
    frame.SetCameraKeyHandler(&keys);
    frame.show();
    // The digits are typed while the dialog is modal, so the main window's key handler must see
    // none of them.
    ClickInNextDialog(QStringLiteral("Cancel"), [](QDialog& dialog) {
        QTest::keyClicks(dialog.findChild<CIPAddressCtrl*>()->field(0), "12");
    });
    frame.OnCmdMsg(CommandId::AddDevice);
    QVERIFY(keys.offered.empty());
}

void MainFrameTest::fullScreenMaximises()
{
    CMainFrame frame(NoWorkers());
    frame.show();
    frame.OnCmdMsg(CommandId::FullScreen);
    QVERIFY(frame.windowState() & Qt::WindowMaximized);
    // The command is no toggle: given a second time, it leaves the window maximised.
    frame.OnCmdMsg(CommandId::FullScreen);
    QVERIFY(frame.windowState() & Qt::WindowMaximized);
}

void MainFrameTest::currentDeviceRemovedDisablesTheBoxes()
{
    MessageBoxCloser closer;
    CMainFrame frame(NoWorkers());
    const auto id = frame.refresh().AddManualEntry(0x7F000102);
    frame.player().SelectDevice(id);
    // The boxes start disabled, so they are switched on by hand; otherwise the checks after the
    // removal would pass without proving anything.
    frame.formatBar()->EnableBox(FormatBox::VideoFormat, true);
    frame.formatBar()->EnableBox(FormatBox::TemperatureFormat, true);

    // Removal from another thread, as an unplug or a DNS-SD removal would do.
    std::thread remover([&] { frame.refresh().devices().Remove(frame.refresh().devices().currentDevice()); });
    remover.join();
    // The list is already changed when the remover has finished, so this needs no waiting. The
    // widgets follow later on the window's thread, hence the polling below.
    QCOMPARE(frame.refresh().devices().currentDevice(), nullptr);
    QTRY_VERIFY(!frame.formatBar()->IsBoxEnabled(FormatBox::VideoFormat));
    QVERIFY(!frame.formatBar()->IsBoxEnabled(FormatBox::TemperatureFormat));
    // Only the separator is left once the camera's entry is gone.
    QTRY_COMPARE(Items(frame.devicesPopup()).size(), 1);
}

// Names from cameras reach the Devices menu and message boxes as they stand: no mnemonic taken
// from "&", no shortcut column from a tab, no markup.
// A 640-pixel picture makes the window just that wide: the format name and the rate must still be
// read in full, and no box may reach past the window's edge.
void MainFrameTest::formatBoxesAreReadableAtTheVideoWidth()
{
    CMainFrame frame(NoWorkers());
    FormatBar* bar = frame.formatBar();
    // Long but realistic labels, since the width a box asks for depends on the text it has to
    // show.
    bar->AddItem(FormatBox::VideoFormat, "H.264 (640 x 480)", 0);
    bar->AddItem(FormatBox::VideoFormat, "IR raw (320 x 240)", 1);
    bar->SelectIndex(FormatBox::VideoFormat, 0);
    for (const char* rate : {"30.0 Hz", "15.0 Hz", "7.50 Hz"})
        bar->AddItem(FormatBox::FrameRate, rate, 0);
    bar->SelectIndex(FormatBox::FrameRate, 0);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.viewSizer().FitFrameToView(640, 480);
    // The window system may apply the new size a little later, so the test waits for the exact
    // picture size before measuring the boxes.
    QTRY_COMPARE(frame.view()->contentsRect().size(), QSize(640, 480));

    for (FormatBox box : {FormatBox::VideoFormat, FormatBox::FrameRate, FormatBox::TemperatureFormat}) {
        QComboBox* combo = bar->Box(box);
        const QString name = combo->objectName();
        QVERIFY2(combo->isVisible(), qPrintable(name));
        // The size hint is the width at which the box shows its text uncut.
        QVERIFY2(combo->width() >= combo->sizeHint().width(), qPrintable(name));
        // Maps the box's right edge into window coordinates: a box starting at x = 500 and 140
        // wide ends at 640, which must not exceed the window's width.
        QVERIFY2(combo->mapTo(&frame, QPoint(combo->width(), 0)).x() <= frame.width(), qPrintable(name));
    }
    // The tool bar keeps its row, with every button in sight.
    QVERIFY(frame.toolBar()->y() < bar->y());
    // A tool bar that is too narrow hides the buttons that do not fit behind an extension button,
    // so a visible widget shows that this one had room.
    QVERIFY(frame.toolBar()->widgetForAction(frame.Action(CommandId::SaveImageInCamera))->isVisible());
}

void MainFrameTest::cameraTextIsShownAsPlainText()
{
    QMenu popup;
    DevicesMenu menu(&popup, [](std::uint32_t) {}, [](std::uint32_t) { return true; });
    // The label holds everything Qt could interpret: an ampersand for a mnemonic, tags for markup,
    // a tab for the shortcut column and a control character. The ampersand is doubled, the tab and
    // the control character each become a space, and the tags stay as literal text.
    menu.AppendEntry(32788, "R&D <b>cam</b>\tCtrl+Q\x1b");
    QCoreApplication::processEvents();
    QCOMPARE(popup.actions().size(), 1);
    QAction* entry = popup.actions().first();
    QCOMPARE(entry->text(), QStringLiteral("R&&D <b>cam</b> Ctrl+Q "));
    QCOMPARE(entry->iconText(), QStringLiteral("R&D <b>cam</b> Ctrl+Q"));  // as shown, trimmed
    // Text after a tab would be shown in the shortcut column; here "Ctrl+Q" stays part of the
    // label and binds no key.
    QVERIFY(entry->shortcut().isEmpty());

    QWidget window;
    FrameServices services(&window);
    // Starts with a value other than the expected one, so the final comparison cannot succeed
    // unless a box was really inspected.
    Qt::TextFormat shownAs = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shownAs = box->textFormat();
            // Closes the box so that no modal window is left behind when the test ends.
            box->accept();
        }
    });
    // The box is shown without waiting for the operator: it is found once events run.
    services.ShowMessage("<b>VEXO</b> &amp; co");
    // With automatic detection Qt would take this text for rich text and show bold letters; plain
    // text shows the tags and the entity as sent.
    QTRY_COMPARE(shownAs, Qt::PlainText);
}

// Supplies main with a QApplication and runs the slots. The moc output is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
