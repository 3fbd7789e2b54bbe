/*
 * Checks what the status bar shows when a message is too long for it and when one message has to
 * give way to another. The first test calls ElideStatusMessage directly with a fixed width and a
 * table of messages, without a window. The other two drive a real CMainFrame with synthetic
 * events: one compares the shortened text with the tool tip, the other follows prompts from a menu
 * and a tool-bar button back to the resting message. Effects that may come later are awaited in
 * the event loop.
 */
#include "CMainFrame.h"
#include "CommandIds.h"
#include "MessageStatusBar.h"
#include "StringTable.h"

#include <QApplication>
#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

namespace {

// The tests compare the bar's text exactly, so their windows are built without workers and network
// discovery.
MainFrameOptions NoWorkers()
{
    MainFrameOptions options;
    options.startWorkers = false;
    options.networkDiscovery = false;
    return options;
}

// The single character U+2026, not three full stops; a message shortened with dots would not pass.
const QString kEllipsis = QString(QChar(0x2026));

}  // namespace

class StatusBarTest : public QObject {
    Q_OBJECT
private slots:
    void longMessagesAreShortenedWithASign_data();
    void longMessagesAreShortenedWithASign();
    void shortenedMessageIsWholeInTheToolTip();
    void promptsGiveWayWhenTheMenuClosesOrACommandRuns();
};

void StatusBarTest::longMessagesAreShortenedWithASign_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("begins");
    QTest::addColumn<QString>("keeps");
    QTest::addColumn<QString>("ends");
    const QString folder = QStringLiteral("/home/operator/Pictures/thermal-survey/site-a/line-4/building-7/");
    QTest::newRow("fits") << "Ready" << "Ready" << "Ready" << "Ready";
    // The message has 103 characters: 18 of text, 64 of folder and 21 of file name.
    QTest::newRow("folder shortened in its middle")
        << "Snapshot saved as " + folder + "20261215_163000-2.bmp" << "Snapshot saved as /home/"
        << "/building-7/20261215_163000-2.bmp" << "20261215_163000-2.bmp";
    QTest::newRow("two paths, both file names kept")
        << "Snapshot saved as " + folder + "20261215_163000.bmp and " + folder + "20261215_163000.raw"
        << "Snapshot saved as " << "/20261215_163000.bmp and " << "/20261215_163000.raw";
    QTest::newRow("path followed by a reason")
        << "Snapshot not saved as " + folder + "20261215_163000.bmp: the folder is not writable"
        << "Snapshot not saved as /" << "/20261215_163000.bmp: " << ": the folder is not writable";
    // Only the tail "it.bmp" is expected, because how much of the name survives depends on the
    // font.
    QTest::newRow("narrow: the file name loses its middle, not its extension")
        << "Snapshot saved as " + folder + "20261215_163000-2-and-a-very-long-site-name-appended-to-it.bmp"
        << "Snapshot saved as " << kEllipsis << "it.bmp";
    QTest::newRow("text without a path cut at its end")
        << "Stream lost: the camera closed the connection and sent no further picture for a long time, "
           "so the player keeps trying the camera again"
        << "Stream lost: the camera" << "sent no further" << kEllipsis;
}

// The message pane of a 640-pixel window (about 80 characters): what does not fit is shortened
// with an ellipsis, paths in the middle of their folder so that the file name stays readable.
void StatusBarTest::longMessagesAreShortenedWithASign()
{
    QFETCH(QString, message);
    QFETCH(QString, begins);
    QFETCH(QString, keeps);
    QFETCH(QString, ends);
    const QFontMetrics metrics(QApplication::font());
    const int width = metrics.horizontalAdvance(QString(80, QLatin1Char('n')));
    const QString shown = ElideStatusMessage(message, metrics, width);
    QVERIFY2(metrics.horizontalAdvance(shown) <= width, qPrintable(shown));
    QVERIFY2(shown.startsWith(begins), qPrintable(shown));
    QVERIFY2(shown.contains(keeps), qPrintable(shown));
    QVERIFY2(shown.endsWith(ends), qPrintable(shown));
    // Checks both directions: a message that is too wide must carry the sign, and one that fits
    // must not have gained it.
    QCOMPARE(shown.contains(kEllipsis), metrics.horizontalAdvance(message) > width);
}

void StatusBarTest::shortenedMessageIsWholeInTheToolTip()
{
    CMainFrame frame(NoWorkers());
    frame.resize(640, 520);
    frame.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    auto* bar = qobject_cast<MessageStatusBar*>(frame.statusBar());
    QVERIFY(bar != nullptr);
    const QString message = QStringLiteral(
        "Snapshot saved as /home/operator/Pictures/thermal-survey/site-a/line-4/building-7/east-wall/"
        "20261215_163000-2.bmp");
    bar->showMessage(message);
    QVERIFY(bar->ShownMessage() != message);
    QVERIFY2(bar->ShownMessage().endsWith(QStringLiteral("/20261215_163000-2.bmp")), qPrintable(bar->ShownMessage()));

    const QPoint inMessage = bar->MessageRect().center();
    // The event is built by hand at the centre of the message pane, in bar and in screen
    // coordinates, so no real pointer has to rest there.
    QHelpEvent help(QEvent::ToolTip, inMessage, bar->mapToGlobal(inMessage));
    QApplication::sendEvent(bar, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), message);

    // A message that fits is shown whole, and the tool tip with the previous message has to
    // vanish.
    bar->showMessage(QStringLiteral("Snapshot saved as /tmp/a.bmp"));
    QCOMPARE(bar->ShownMessage(), QStringLiteral("Snapshot saved as /tmp/a.bmp"));
    QTRY_VERIFY(!QToolTip::isVisible());
}

// A highlighted entry's prompt lasts as long as the highlight; a command's own message stays.
void StatusBarTest::promptsGiveWayWhenTheMenuClosesOrACommandRuns()
{
    CMainFrame frame(NoWorkers());
    frame.show();
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    QStatusBar* bar = frame.statusBar();
    const QString ready = StringTable::Text(StringId::Ready);

    QAction* exit = frame.Action(CommandId::Exit);
    QMenu* file = nullptr;
    // The menu is recognised by holding the Exit action, so its title and position do not matter;
    // if several held it, the last one found would be taken.
    for (QMenu* menu : frame.menuBar()->findChildren<QMenu*>())
        if (menu->actions().contains(exit))
            file = menu;
    QVERIFY(file != nullptr);
    frame.menuBar()->setActiveAction(file->menuAction());
    QTRY_VERIFY(file->isVisible());
    file->setActiveAction(exit);
    QTRY_COMPARE(bar->currentMessage(), StringTable::Prompt(CommandId::Exit));
    QTest::keyClick(file, Qt::Key_Escape);
    QTRY_VERIFY(!file->isVisible());
    QTRY_COMPARE(bar->currentMessage(), ready);

    // A tool-bar button's prompt, then its command.
    QAction* stop = frame.Action(CommandId::Stop);
    QWidget* button = frame.toolBar()->widgetForAction(stop);
    // An event sent directly is handled before sendEvent returns, so the comparison after it needs
    // no waiting.
    QStatusTipEvent hover(stop->statusTip());
    QApplication::sendEvent(button, &hover);
    QCOMPARE(bar->currentMessage(), StringTable::Prompt(CommandId::Stop));
    stop->trigger();
    QCOMPARE(bar->currentMessage(), ready);

    // A command that says something keeps its message.
    QApplication::sendEvent(button, &hover);
    // Qt calls slots in the order they were connected, so this message follows whatever the
    // window's earlier connections to the action do within the same trigger.
    connect(stop, &QAction::triggered, bar, [bar] { bar->showMessage(QStringLiteral("Stopped by the test")); });
    frame.Action(CommandId::Stop)->trigger();
    QCOMPARE(bar->currentMessage(), QStringLiteral("Stopped by the test"));
    // An empty tip may clear a prompt, but not a message that a command has set.
    QStatusTipEvent leave{QString()};  // the pointer leaves the button
    QApplication::sendEvent(button, &leave);
    QCOMPARE(bar->currentMessage(), QStringLiteral("Stopped by the test"));
}

QTEST_MAIN(StatusBarTest)
#include "StatusBarTest.moc"
