/*
 * Checks three things an operator reads off the main window: which commands are enabled, whether
 * the tool bar is shown, and the lock key panes in the status bar. The command test walks over the
 * real actions and compares each with what the frame says it serves, so a new menu entry is
 * covered without a change here. The lock key test needs no frame: it hands the indicators a
 * reader function and changes what that function returns.
 */
#include "CMainFrame.h"
#include "CommandIds.h"
#include "FormatBar.h"
#include "LockIndicators.h"

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace {

// The checks need only the window and its actions, so the frame's workers stay off.
MainFrameOptions NoWorkers()
{
    MainFrameOptions options;
    options.startWorkers = false;
    return options;
}

}  // namespace

class CommandStatesTest : public QObject {
    Q_OBJECT
private slots:
    void commandsWithoutHandlerAreDisabled();
    void viewToolbarTogglesTheToolBarOnly();
    void lockPanesFollowTheLockKeys();
};

void CommandStatesTest::commandsWithoutHandlerAreDisabled()
{
    CMainFrame frame(NoWorkers());
    frame.show();
    int checked = 0;
    for (QAction* action : frame.findChildren<QAction*>()) {
        // Only actions that carry a command id can be compared with the frame; the others give an
        // invalid value and are skipped.
        const QVariant id = action->property("commandId");
        // Hidden buttons (Start and Stop capture) read as disabled whatever their command.
        if (!id.isValid() || action->isSeparator() || !action->isVisible()
            || (id.toUInt() >= 32788 && id.toUInt() <= 32808))
            continue;
        QVERIFY2(action->isEnabled() == frame.IsCommandServed(id.toUInt()), qPrintable(action->text()));
        ++checked;
    }
    // Guards against an empty pass: if the filter above skipped too much, the loop would prove
    // nothing.
    QVERIFY(checked >= 15);  // the menus and the visible tool-bar buttons
    for (std::uint32_t id : {CommandId::Settings, CommandId::ImageDescription, CommandId::TextComments})
        QVERIFY(frame.Action(id)->isEnabled());
}

void CommandStatesTest::viewToolbarTogglesTheToolBarOnly()
{
    CMainFrame frame(NoWorkers());
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    frame.OnCmdMsg(CommandId::ViewToolBar);
    QVERIFY(frame.toolBar()->isHidden());
    QVERIFY(frame.formatBar()->isVisible());
    QVERIFY(!frame.Action(CommandId::ViewToolBar)->isChecked());
    frame.OnCmdMsg(CommandId::ViewToolBar);
    QVERIFY(frame.toolBar()->isVisible());
    QVERIFY(frame.Action(CommandId::ViewToolBar)->isChecked());
}

void CommandStatesTest::lockPanesFollowTheLockKeys()
{
    QStatusBar bar;
    std::array<QLabel*, 3> panes{new QLabel("CAP", &bar), new QLabel("NUM", &bar), new QLabel("SCRL", &bar)};
    // The reader captures this variable by reference, so assigning to it changes what the
    // indicators see at their next read.
    std::optional<LockKeyStates> states = LockKeyStates{true, false, true};
    LockIndicators indicators(&bar, panes, [&] { return states; });
    QVERIFY(panes[0]->isEnabled());
    QVERIFY(!panes[1]->isEnabled());
    QVERIFY(panes[2]->isEnabled());
    states = LockKeyStates{false, true, false};
    QTRY_VERIFY(panes[1]->isEnabled());  // read again a moment later
    QVERIFY(!panes[0]->isEnabled());
    states.reset();  // a display without lock states: all dimmed
    // NUM is the pane to watch, as it was the only one lit by the states before.
    QTRY_VERIFY(!panes[1]->isEnabled());
}

QTEST_MAIN(CommandStatesTest)
#include "CommandStatesTest.moc"
