/*
 * Works the application's modal dialogs as an operator would and checks what they leave behind in
 * the settings, the camera texts and the folder choice. A modal dialog blocks the call that opens
 * it, so a test first sets up a script of steps, then issues the command, and a timer plays the
 * steps on each dialog as it appears. Camera texts come from a fake that records reads and writes
 * and can refuse chosen paths. The folder browser gets its own listing function, so that a hanging
 * folder can be staged. Settings go to a temporary folder shared by all the tests here.
 */
#include "CAboutDlg.h"
#include "CCaptureDlg.h"
#include "CDlgGetPath.h"
#include "CImageDescription.h"
#include "CMainFrame.h"
#include "CaptureCommands.h"
#include "CTextComment.h"
#include "CTextComments.h"
#include "CVMR_Capture.h"
#include "CommandIds.h"
#include "CameraTextComments.h"
#include "DeviceRefresh.h"
#include "ICameraTexts.h"
#include "LinkSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <deque>
#include <map>
#include <set>
#include <future>

namespace {

// Camera traffic is played by the fake below, so the frame runs without its workers.
MainFrameOptions NoWorkers()
{
    MainFrameOptions options;
    options.startWorkers = false;
    return options;
}

// Acts on the modal dialogs as they come up, one step each, in order. A step gets the active
// modal widget and answers whether it was the one it waits for.
class ModalScript : public QObject {
public:
    using Step = std::function<bool(QWidget* modal)>;
    explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps))
    {
        // A modal dialog runs its own event loop, which keeps this timer firing while the test
        // itself waits inside the command that opened the dialog.
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            // A check that failed inside a step leaves its dialog open: close it, so the test
            // ends with the failure instead of waiting for its time limit.
            if (QTest::currentTestFailed()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                return;
            }
            // The dialog just handled may still be the active one at the next tick. Skipping it
            // keeps the following step from acting on it when both steps wait for the same kind of
            // dialog.
            if (modal == nullptr || steps_.empty() || (last_ && last_ == modal))
                return;
            // A step that answers false stays at the front and is tried again at the next tick, so
            // a dialog that is slow to appear does no harm.
            if (steps_.front()(modal)) {
                last_ = modal;
                steps_.pop_front();
            }
        });
        timer_.start(20);
    }
    // Tests check this after the command returns: a dialog that never came up would leave its
    // step, and the checks inside it, unrun.
    bool done() const { return steps_.empty(); }

private:
    std::deque<Step> steps_;
    // Turns null when the dialog is destroyed, so a new dialog that happens to get the same
    // address is not taken for the old one.
    QPointer<QWidget> last_;
    QTimer timer_;
};

// The text must match exactly, and the result is null when no button has it.
QPushButton* Button(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// Makes a step that waits for one dialog type: for any other widget it answers false and leaves it
// alone, for the right one it runs the action and counts as done.
template <typename Dialog>
ModalScript::Step On(std::function<void(Dialog&)> act)
{
    return [act](QWidget* modal) {
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (dialog == nullptr)
            return false;
        act(*dialog);
        return true;
    };
}

// Finds a box by its controlId property. A box without that property reads as 0, so 0 is no use as
// an id to look for.
QCheckBox* Check(QWidget* dialog, int id)
{
    for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
        if (box->property("controlId").toInt() == id)
            return box;
    return nullptr;
}

// The same lookup for line edits. The id also tells them apart from edits that belong to other
// widgets, such as the one inside a spin box.
QLineEdit* Edit(QWidget* dialog, int id)
{
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        if (edit->property("controlId").toInt() == id)
            return edit;
    return nullptr;
}

// A camera's text resources by path; writes recorded, the paths in `refuse` refused.
class FakeTexts : public ICameraTexts {
public:
    std::optional<std::string> ReadTextResource(const std::string& path) override
    {
        // Recorded before the lookup, so a read of a missing path shows up too.
        reads << QString::fromStdString(path);
        const auto found = texts.find(path);
        return found == texts.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    bool WriteWideTextResource(const std::string& path, const std::string& text) override
    {
        // The write is recorded even when it is refused, and it does not change the stored texts.
        // A reopened dialog that shows the operator's new text can therefore not have got it by
        // reading from here again.
        writes << QString::fromStdString(path + "=" + text);
        return refuse.count(path) == 0;
    }
    std::map<std::string, std::string> texts;
    std::set<std::string> refuse;
    QStringList reads;
    QStringList writes;
};

// Makes a manual entry current without playing it.
void MakeCurrent(CMainFrame& frame, std::uint32_t address)
{
    DeviceList& devices = frame.refresh().devices();
    // Adding the entry gives a menu id, which is looked up in the same device list to select it.
    QVERIFY(devices.SetCurrentDevice(devices.FindByMenuId(frame.refresh().AddManualEntry(address))));
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void settingsAreCopiedBackOnlyOnOk();
    void settingsLinkFieldsApplyAtOnce();
    void settingsBrowseTakesOnlyAChosenFolder();
    void folderBrowserOpensAlongThePath();
    void folderBrowserShowsUnreadableAndHungFolders();
    void textCommentsRefuseADuplicateLabel();
    void imageDescriptionKeepsWhatTheCameraHolds();
    void withoutCameraTheDialogsOpenEmptyAndWriteNothing();
    void refusedCommentsAreReportedAndTheDialogReopens();
    void refusedDescriptionIsReportedAndTheDialogReopens();
    void nothingIsWrittenToACameraSelectedMeanwhile();
    void aboutNamesTheFocusKeysAndTheCopyright();
    void pictureTrackOptionIsKeptForTheNextRecording();

private:
    // One folder for the whole run, so what one test saves is there for the next; tests that
    // change shared settings put them back.
    QTemporaryDir config_;
};

void DialogsTest::initTestCase()
{
    // The link settings this test saves go to a folder of its own, never to a secret store.
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    // Without a session bus address the desktop's secret service is out of reach, and the password
    // lands in the file that the link settings test reads.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

void DialogsTest::settingsAreCopiedBackOnlyOnOk()
{
    CMainFrame frame(NoWorkers());
    // Stands in for the application's own settings. The frame reads and writes it through the two
    // functions below, so each change shows up here.
    ApplicationFolders folders{"/snap", "/video", false};
    frame.SetSettingsAccess([&] { return folders; }, [&](const ApplicationFolders& f) { folders = f; });

    // Cancel after ticking everything: nothing changes.
    ModalScript cancelled({On<CCaptureDlg>([](CCaptureDlg& dialog) {
        // The fields must open with the values the read function supplied.
        QCOMPARE(Edit(&dialog, CCaptureDlg::kSnapshotPathId)->text(), QStringLiteral("/snap"));
        QCOMPARE(Edit(&dialog, CCaptureDlg::kVideoPathId)->text(), QStringLiteral("/video"));
        QVERIFY(Edit(&dialog, CCaptureDlg::kVideoPathId)->isReadOnly());
        Check(&dialog, CCaptureDlg::kUseMulticastId)->click();
        Check(&dialog, CCaptureDlg::kUseAreaId)->click();
        Button(&dialog, "Cancel")->click();
    })});
    frame.OnCmdMsg(CommandId::Settings);
    QVERIFY(cancelled.done());
    QVERIFY(!frame.useMulticast);
    QVERIFY(!folders.useArea);

    // OK: multicast ticked once, area twice (so as it was).
    ModalScript accepted({On<CCaptureDlg>([](CCaptureDlg& dialog) {
        QVERIFY(!Check(&dialog, CCaptureDlg::kUseMulticastId)->isChecked());
        Check(&dialog, CCaptureDlg::kUseMulticastId)->click();
        Check(&dialog, CCaptureDlg::kUseAreaId)->click();
        Check(&dialog, CCaptureDlg::kUseAreaId)->click();
        Button(&dialog, "OK")->click();
    })});
    frame.OnCmdMsg(CommandId::Settings);
    QVERIFY(accepted.done());
    QVERIFY(frame.useMulticast);
    QVERIFY(!folders.useArea);
    QCOMPARE(folders.snapshotPath, QStringLiteral("/snap"));

    ModalScript area({On<CCaptureDlg>([](CCaptureDlg& dialog) {
        // The tick accepted in the dialog before must show when the dialog is opened again.
        QVERIFY(Check(&dialog, CCaptureDlg::kUseMulticastId)->isChecked());
        Check(&dialog, CCaptureDlg::kUseAreaId)->click();
        Button(&dialog, "OK")->click();
    })});
    frame.OnCmdMsg(CommandId::Settings);
    QVERIFY(folders.useArea);
}

void DialogsTest::settingsLinkFieldsApplyAtOnce()
{
    CMainFrame frame(NoWorkers());
    // Link settings are shared by the whole process, so they are saved here and put back at the
    // end for the tests that follow.
    const LinkSettings before = CurrentLinkSettings();
    ModalScript script({On<CCaptureDlg>([&](CCaptureDlg& dialog) {
        QCOMPARE(dialog.passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.passwordEdit()->text(), QString::fromStdString(before.password));
        // The range of the box is what keeps port 0 and numbers above 65535 from being entered.
        QCOMPARE(dialog.portBox()->minimum(), 1);
        QCOMPARE(dialog.portBox()->maximum(), 65535);
        dialog.passwordEdit()->setText("an0ther");
        dialog.portBox()->setValue(8554);
        Button(&dialog, "OK")->click();
    })});
    frame.OnCmdMsg(CommandId::Settings);
    QVERIFY(script.done());
    QCOMPARE(CurrentLinkSettings().password, std::string("an0ther"));
    QCOMPARE(CurrentLinkSettings().rtspPort, 8554);
    // Kept for the next start, not in the settings file.
    QFile kept(config_.filePath("VEXO Systems/link-password"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The bytes must match exactly: even a line break at the end would fail this.
    QCOMPARE(kept.readAll(), QByteArray("an0ther"));
    SetLinkSettings(before);
}

void DialogsTest::settingsBrowseTakesOnlyAChosenFolder()
{
    // Empty means the operator cancelled. The chooser reads it by reference, so one dialog can be
    // cancelled first and given a folder afterwards.
    std::optional<QString> answer;
    QString asked;
    CCaptureDlg dialog(nullptr, [&](QWidget*, const QString& initial) {
        asked = initial;
        return answer;
    });
    dialog.videoPath = "/video";
    dialog.snapshotPath = "/snap";
    // Called directly because the dialog is never shown here; the paths are set first.
    dialog.OnInitDialog();

    dialog.OnBrowseVideoPath();  // cancelled
    QCOMPARE(asked, QStringLiteral("/video"));
    QCOMPARE(dialog.videoPath, QStringLiteral("/video"));
    QCOMPARE(dialog.videoEdit()->text(), QStringLiteral("/video"));

    answer = QStringLiteral("/media/usb/clips");
    dialog.OnBrowseVideoPath();
    QCOMPARE(dialog.videoPath, *answer);
    // The stored path and the text on screen must change together, while the snapshot path stays
    // as it was.
    QCOMPARE(dialog.videoEdit()->text(), *answer);
    QCOMPARE(dialog.snapshotPath, QStringLiteral("/snap"));
    dialog.OnBrowseSnapshotPath();
    QCOMPARE(asked, QStringLiteral("/snap"));
    QCOMPARE(dialog.snapshotEdit()->text(), *answer);
}

void DialogsTest::folderBrowserOpensAlongThePath()
{
    QTemporaryDir top;
    // Two folders side by side and one below make it clear that the browser opened the right
    // branch and not just the first one.
    QVERIFY(QDir(top.path()).mkpath("Data/VIDEO/deeper"));
    QVERIFY(QDir(top.path()).mkpath("Data/other"));
    const QString video = top.filePath("Data/VIDEO");

    CDlgGetPath browser;
    browser.path = video + "/";  // a trailing separator opens the same folders
    QCOMPARE(browser.label()->text(), QStringLiteral("Blar blar blar..."));
    // Nothing is selected before the dialog is shown, so there is no folder to accept.
    QVERIFY(!browser.okButton()->isEnabled());
    browser.show();
    // The selection is awaited, not read at once, because folders are listed in the background and
    // the path opens step by step.
    QTRY_COMPARE(CDlgGetPath::ItemPath(browser.tree()->currentItem()), video);
    QTreeWidgetItem* current = browser.tree()->currentItem();
    QCOMPARE(current->text(0), QStringLiteral("Video"));  // shown in display case, path as on disk
    QVERIFY(browser.okButton()->isEnabled());
    QCOMPARE(browser.label()->text(), video);
    // Opened and filled (until the listing answers, its one child is the "Reading..." note).
    QTRY_VERIFY(current->childCount() == 1 && current->child(0)->text(0) == QStringLiteral("deeper"));

    const auto network = browser.tree()->findItems(QStringLiteral("Network Neighborhood"), Qt::MatchExactly);
    QCOMPARE(network.size(), 1);

    // Expanding an item again leaves the selection where the operator put it.
    browser.tree()->collapseItem(current);
    // The selection is moved away first, so that expanding the folder a second time would be
    // noticed if it pulled the selection back.
    browser.tree()->setCurrentItem(network[0]);
    browser.tree()->expandItem(current);
    QCOMPARE(browser.tree()->currentItem(), network[0]);
    // The network root is no folder: OK goes off.
    QVERIFY(!browser.okButton()->isEnabled());
    QVERIFY(browser.label()->text().isEmpty());

    // The first expansion of an item selects it.
    browser.tree()->expandItem(current->child(0));
    QCOMPARE(browser.tree()->currentItem(), current->child(0));
    browser.accept();
    QCOMPARE(browser.path, video + "/deeper");
}

void DialogsTest::folderBrowserShowsUnreadableAndHungFolders()
{
    QTemporaryDir top;
    for (const char* name : {"locked", "hung", "fine"})
        QVERIFY(QDir(top.path()).mkpath(name));
    // Holds back the listing of the hung folder until the test lets it go.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The shared future is captured by value, so the waiting listing keeps what it needs even
    // after the dialog has gone.
    auto lister = [released](const std::string& path) {
        // The length test comes first because the subtraction is unsigned: for a path of 2
        // characters, 2 - 7 would wrap to a huge position and compare would throw.
        if (path.size() >= 7 && path.compare(path.size() - 7, 7, "/locked") == 0)
            return FolderListing{FolderListing::Status::Unreadable, {}};
        if (path.size() >= 5 && path.compare(path.size() - 5, 5, "/hung") == 0)
            released.wait();  // a network mount that does not answer
        return ListSubfolders(path);
    };
    {
        // Held in its own scope so that the dialog is destroyed while the hung listing is still
        // waiting.
        auto browser = std::make_unique<CDlgGetPath>(nullptr, lister);
        browser->path = top.path();
        browser->show();
        QTRY_COMPARE(CDlgGetPath::ItemPath(browser->tree()->currentItem()), top.path());
        QTreeWidgetItem* folder = browser->tree()->currentItem();
        QTRY_VERIFY(folder->childCount() == 3);  // the three folders, once listed
        // Looks the item up by name each time, as the order of the folders is not part of this
        // test.
        auto child = [&](const char* name) {
            for (int i = 0; i < folder->childCount(); ++i)
                if (folder->child(i)->text(0) == QLatin1String(name))
                    return folder->child(i);
            return static_cast<QTreeWidgetItem*>(nullptr);
        };
        browser->tree()->expandItem(child("locked"));
        QTRY_COMPARE(child("locked")->childCount(), 1);
        QTRY_COMPARE(child("locked")->child(0)->text(0), QStringLiteral("Cannot be read"));
        // The note is no folder, so it must not be selectable or open to expansion.
        QCOMPARE(child("locked")->child(0)->flags(), Qt::NoItemFlags);

        browser->tree()->expandItem(child("hung"));
        QCOMPARE(child("hung")->child(0)->text(0), QStringLiteral("Reading..."));
        // The note changes only after the browser's own time limit; the 2 seconds on top allow for
        // a slow machine.
        QTRY_COMPARE_WITH_TIMEOUT(child("hung")->child(0)->text(0), QStringLiteral("Not answering"),
                                  CDlgGetPath::kSlowListingMs + 2000);
        // The dialog answers all along and closes while the listing still hangs.
        browser->tree()->setCurrentItem(child("fine"));
        browser->accept();
        QCOMPARE(browser->path, top.filePath("fine"));
    }
    release.set_value();  // the late answer finds the dialog gone
    // Keeps the event loop running for a moment, so that trouble caused by the late answer shows
    // up within this test.
    QTest::qWait(100);
}

void DialogsTest::textCommentsRefuseADuplicateLabel()
{
    CTextComments comments;
    // Labels and values are parallel lists: the same index in both makes one row.
    comments.labels = {"Site", "Operator"};
    comments.values = {"Plant 2", "J. Doe"};
    QStringList messages;
    // One double click runs through all three steps: the edit, the refusal, and the edit dialog
    // again with the refused entry still in it.
    ModalScript script({
        On<CTextComment>([](CTextComment& comment) {
            QCOMPARE(comment.labelEdit()->text(), QStringLiteral("Operator"));
            QCOMPARE(comment.labelEdit()->maxLength(), 260);
            comment.labelEdit()->setText("Site");  // the label of the other row
            comment.valueEdit()->setText("A. N. Other");
            Button(&comment, "OK")->click();
        }),
        On<QMessageBox>([&](QMessageBox& box) {
            messages << box.text();
            box.accept();
        }),
        On<CTextComment>([](CTextComment& comment) {
            QCOMPARE(comment.labelEdit()->text(), QStringLiteral("Site"));  // what was entered
            QCOMPARE(comment.valueEdit()->text(), QStringLiteral("A. N. Other"));
            comment.labelEdit()->setText("SITE");  // another letter case is another label
            Button(&comment, "OK")->click();
        }),
    });
    comments.show();
    QVERIFY(QTest::qWaitForWindowExposed(&comments));
    QCOMPARE(comments.list()->topLevelItemCount(), 2);
    comments.OnListDoubleClick();  // nothing selected: nothing happens
    comments.list()->setCurrentItem(comments.list()->topLevelItem(1));
    comments.OnListDoubleClick();
    // The double click returns only when the edit is finally accepted, so the script must be done
    // by now.
    QVERIFY(script.done());
    QCOMPARE(messages, QStringList{"That label already exists"});
    comments.accept();
    // The changed row keeps its place, and the lists are read after accept.
    QCOMPARE(comments.labels, (QStringList{"Site", "SITE"}));
    QCOMPARE(comments.values, (QStringList{"Plant 2", "A. N. Other"}));
}

void DialogsTest::imageDescriptionKeepsWhatTheCameraHolds()
{
    CImageDescription description;
    // Longer than the limit of 260, so the dialog has to cut it when it opens.
    description.descriptionText = QString(300, QLatin1Char('d'));
    description.show();
    QCOMPARE(description.edit()->toPlainText().size(), 260);
    // The last character takes two UTF-16 units, so the text is 259 + 2 = 261 long. Cutting at 260
    // would leave half of the pair, so the whole character has to go.
    description.edit()->setPlainText(QString(259, QLatin1Char('e')) + QString::fromUtf8("\xF0\x9F\x94\xA5"));
    QCOMPARE(description.edit()->toPlainText().size(), 259);  // never half a character
    description.accept();
    QCOMPARE(description.descriptionText, QString(259, QLatin1Char('e')));
}

void DialogsTest::withoutCameraTheDialogsOpenEmptyAndWriteNothing()
{
    CMainFrame frame(NoWorkers());
    FakeTexts texts;
    // A text that would show up in the dialog if it were read although no camera is selected.
    texts.texts[CameraTextPath::Description] = "never read";
    frame.SetCameraTexts(&texts);
    ModalScript script({On<CTextComments>([](CTextComments& dialog) {
                            QCOMPARE(dialog.list()->topLevelItemCount(), 0);
                            Button(&dialog, "OK")->click();
                        }),
                        On<CImageDescription>([](CImageDescription& dialog) {
                            QVERIFY(dialog.edit()->toPlainText().isEmpty());
                            Button(&dialog, "OK")->click();
                        })});
    // The script spans both commands: its second step waits until the second dialog opens.
    frame.OnCmdMsg(CommandId::TextComments);
    frame.OnCmdMsg(CommandId::ImageDescription);
    QVERIFY(script.done());
    QVERIFY(texts.reads.isEmpty());
    QVERIFY(texts.writes.isEmpty());
}

void DialogsTest::refusedCommentsAreReportedAndTheDialogReopens()
{
    CMainFrame frame(NoWorkers());
    FakeTexts texts;
    texts.texts = {{CameraTextPath::Label(0), "Site"}, {CameraTextPath::Value(0), "Hall 3"},
                   {CameraTextPath::Label(1), "Operator"}, {CameraTextPath::Value(1), "J. Doe"}};
    // Only the value of the second row is refused; its label and the whole first row are taken.
    texts.refuse = {CameraTextPath::Value(1)};
    frame.SetCameraTexts(&texts);
    MakeCurrent(frame, 0x7F000102);
    QStringList messages;
    ModalScript script({
        On<CTextComments>([](CTextComments& dialog) {
            QCOMPARE(dialog.list()->topLevelItemCount(), 2);
            dialog.list()->topLevelItem(1)->setText(1, "A. N. Other");  // as the comment dialog would
            Button(&dialog, "OK")->click();
        }),
        On<QMessageBox>([&](QMessageBox& box) {
            messages << box.text();
            // The refusal is lifted while the message is up, so the second OK goes through and the
            // exchange ends.
            texts.refuse.clear();
            box.accept();
        }),
        On<CTextComments>([](CTextComments& dialog) {
            QCOMPARE(dialog.list()->topLevelItem(1)->text(1), QStringLiteral("A. N. Other"));  // the operator's text
            Button(&dialog, "OK")->click();
        }),
    });
    frame.OnCmdMsg(CommandId::TextComments);
    QVERIFY(script.done());
    // The message names the row by its label, although it was the value that was refused.
    QCOMPARE(messages, QStringList{"The camera did not take these comments: Operator"});
    const QStringList once = {QString::fromStdString(CameraTextPath::Label(0)) + "=Site",
                              QString::fromStdString(CameraTextPath::Value(0)) + "=Hall 3",
                              QString::fromStdString(CameraTextPath::Label(1)) + "=Operator",
                              QString::fromStdString(CameraTextPath::Value(1)) + "=A. N. Other"};
    // Each OK writes every row, label before value, including rows that did not change or were
    // taken the first time. Two rounds therefore give the same four writes twice.
    QCOMPARE(texts.writes, once + once);
}

void DialogsTest::refusedDescriptionIsReportedAndTheDialogReopens()
{
    CMainFrame frame(NoWorkers());
    FakeTexts texts;
    texts.texts = {{CameraTextPath::Description, "Bay 4"}};
    // Stays refused to the end; only Cancel in the reopened dialog ends the exchange.
    texts.refuse = {CameraTextPath::Description};
    frame.SetCameraTexts(&texts);
    MakeCurrent(frame, 0x7F000102);
    ModalScript script({
        On<CImageDescription>([](CImageDescription& dialog) {
            QCOMPARE(dialog.edit()->toPlainText(), QStringLiteral("Bay 4"));
            dialog.edit()->setPlainText("Bay 4, checked");
            Button(&dialog, "OK")->click();
        }),
        On<QMessageBox>([&](QMessageBox& box) { box.accept(); }),
        On<CImageDescription>([](CImageDescription& dialog) {
            QCOMPARE(dialog.edit()->toPlainText(), QStringLiteral("Bay 4, checked"));
            Button(&dialog, "Cancel")->click();  // the operator gives up: nothing more is written
        }),
    });
    frame.OnCmdMsg(CommandId::ImageDescription);
    QVERIFY(script.done());
    // One entry: the refused attempt is recorded, and cancelling adds none.
    QCOMPARE(texts.writes, QStringList{QString(CameraTextPath::Description) + "=Bay 4, checked"});
}

void DialogsTest::nothingIsWrittenToACameraSelectedMeanwhile()
{
    CMainFrame frame(NoWorkers());
    FakeTexts texts;
    frame.SetCameraTexts(&texts);
    MakeCurrent(frame, 0x7F000102);
    QStringList messages;
    ModalScript script({
        On<CImageDescription>([&](CImageDescription& dialog) {
            MakeCurrent(frame, 0x7F000103);  // another camera chosen while the dialog is open
            Button(&dialog, "OK")->click();
        }),
        On<QMessageBox>([&](QMessageBox& box) {
            messages << box.text();
            box.accept();
        }),
    });
    frame.OnCmdMsg(CommandId::ImageDescription);
    QVERIFY(script.done());
    QCOMPARE(messages, QStringList{"The camera is no longer selected: nothing was written."});
    QVERIFY(texts.writes.isEmpty());
}

// The About button's tip promises a copyright; the focus keys work on every camera and belong
// beside the families' keyboard texts.
void DialogsTest::aboutNamesTheFocusKeysAndTheCopyright()
{
    CAboutDlg about;
    QStringList texts;
    // The texts are gathered from all labels, so the test does not depend on which label holds
    // which line.
    for (const QLabel* label : about.findChildren<QLabel*>())
        texts << label->text();
    const QString all = texts.join(QLatin1Char('\n'));
    for (const char* key : {"F9 = Auto focus", "F11 = Focus far", "F12 = Focus near"})
        QVERIFY2(all.contains(QString::fromUtf8(key)), key);
    // The filter looks at each label by itself, so one label must begin with the word, the sign, a
    // four-digit year and a name.
    QVERIFY(!texts.filter(QRegularExpression(QStringLiteral("^Copyright \u00a9 \\d{4} \\S"))).isEmpty());
}

// Options > Record Picture Too: on at first, and what the operator chooses is kept for the next
// recording and the next start.
void DialogsTest::pictureTrackOptionIsKeptForTheNextRecording()
{
    {
        CMainFrame frame(NoWorkers());
        // Found by object name, so renaming the action breaks this lookup but changing its menu
        // text does not.
        auto* option = frame.findChild<QAction*>(QStringLiteral("pictureTrack"));
        QVERIFY(option != nullptr);
        // Relies on the temporary settings folder holding no earlier choice.
        QVERIFY(option->isChecked());
        QVERIFY(PictureTrackWanted());
        option->trigger();
        QVERIFY(!PictureTrackWanted());
    }
    // The first frame is gone by now, so the choice can only have come from what was kept outside
    // it.
    CMainFrame again(NoWorkers());
    auto* option = again.findChild<QAction*>(QStringLiteral("pictureTrack"));
    QVERIFY(!option->isChecked());
    // Switches the option back on, which also checks that the change works in both directions.
    option->trigger();
    QVERIFY(PictureTrackWanted());
}

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
