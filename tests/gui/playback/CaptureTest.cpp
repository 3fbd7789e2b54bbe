// Snapshots, recordings and a lost stream in the real window (offscreen) against the simulator
// on loopback: what the operator sees in the status bar and what lands on disk.
#include "CChildView.h"
#include "CMainFrame.h"
#include "CVMR_Capture.h"
#include "CamsimProcess.h"
#include "HostOrder.h"
#include "CaptureCommands.h"
#include "CommandIds.h"
#include "DeviceRefresh.h"
#include "FormatBar.h"
#include "LinkSettings.h"
#include "MatroskaFacts.h"
#include "MessageBoxCloser.h"
#include "PlaybackController.h"
#include "QtWaitFor.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace {

// The simulators are started with this port and the window's link settings name it too; the two
// must agree or no stream is found.
constexpr std::uint16_t kRtspPort = 18556;

// The window under test with its folders. Members are destroyed in reverse order, so the frame
// goes first, while the folders it reads and the temporary directory still exist. The frame's
// folder source holds this object's address, so a Window must stay where it was built.
struct Window {
    // Its list of texts stays empty as long as no message box came up, which several tests check
    // at their end.
    MessageBoxCloser closer;
    QTemporaryDir home;
    // The frame asks for these through the source set in the constructor, so a test redirects
    // captures by assigning a path here.
    CaptureFolders folders;
    std::unique_ptr<CMainFrame> frame;

    Window()
    {
        // The link settings belong to the process, not to the frame, and are set before the frame
        // is built.
        LinkSettings settings;
        settings.rtspPort = kRtspPort;
        SetLinkSettings(settings);
        // Only the first two folders are made below. The last two stay missing, which the test of
        // the desktop's own picture folder needs.
        folders = {Folder("snaps"), Folder("videos"), Folder("Pictures"), Folder("Videos")};
        QDir().mkpath(QString::fromStdString(folders.snapshotPath));
        QDir().mkpath(QString::fromStdString(folders.videoPath));
        MainFrameOptions options;
        options.startWorkers = false;
        frame = std::make_unique<CMainFrame>(options);
        frame->SetCaptureFolderSource([this] { return folders; });
        frame->show();
    }
    std::string Folder(const char* name) const { return home.filePath(name).toStdString(); }
    // Returns once the build is over, whether it succeeded or not: an address where nothing
    // answers comes back too. A test that needs pictures must therefore wait for FramesArrived
    // afterwards.
    void Select(const std::string& address)
    {
        const auto id = frame->refresh().AddManualEntry(HostOrder(address));
        frame->player().SelectDevice(id);
        Settle();
    }
    // Waits until the build the last command posted has come back: the window does not wait.
    void Settle() { WaitFor([this] { return !frame->session().playback().IsBuilding(); }, std::chrono::seconds(15)); }
    // Start capture, and the wait until its outcome is back.
    void StartCapture()
    {
        frame->OnCmdMsg(CommandId::StartCapture);
        // The Stop capture button becoming enabled is the sign that recording began. Nothing is
        // reported from here if it does not; the caller's own checks have to show it.
        WaitFor([this] { return frame->toolBarState().GetButtonState(CommandId::StopCapture) == ButtonState::Enabled; });
    }
    QString Status() const { return frame->statusBar()->currentMessage(); }
    QStringList Files(const std::string& folder) const
    {
        // Lists plain files only, sorted by name. A folder that does not exist gives an empty
        // list, the same as an empty one.
        return QDir(QString::fromStdString(folder)).entryList(QDir::Files);
    }
};

// The time printed before each line, for the record of how recovery went.
QString Stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

}  // namespace

// Each test builds its own Window and, where it needs pictures, its own simulator, so the tests do
// not depend on their order.
class CaptureTest : public QObject {
    Q_OBJECT
private slots:
    void snapshotWithoutDeviceDoesNothing();
    void snapshotOfTheShownPicture();
    void snapshotFolderProblemsAreSaidAndWriteNothing();
    void snapshotBeforeAnyPictureSaysSo();
    void networkRecordingStartsAndStopsWhilePlaying();
    void everyEndingOfARecordingFinishesItsFile_data();
    void everyEndingOfARecordingFinishesItsFile();
    void recordingWithoutAPictureLeavesNoFile();
    void twoSnapshotsInOneSecondKeepBoth();
    void lostStreamIsSaidAndRecovered();
    void overlayFollowsTheDecodedSizeWhenTheDescriptionHasNone();
    void graphErrorReachesTheWindowAndPlayingComesBack();
};

// With no device selected the command leaves even the status bar alone. With a device but no
// picture it gives a reason, as snapshotBeforeAnyPictureSaysSo checks.
void CaptureTest::snapshotWithoutDeviceDoesNothing()
{
    Window window;
    window.frame->OnCmdMsg(CommandId::Snapshot);
    QCOMPARE(window.Status(), QStringLiteral("Ready"));
    QVERIFY(window.Files(window.folders.snapshotPath).isEmpty());
}

void CaptureTest::snapshotOfTheShownPicture()
{
    // Declared before the window, so the window is destroyed first and the camera is still there
    // while it closes.
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    // A finished build does not yet mean a picture; the snapshot needs frames that have really
    // arrived.
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().FramesArrived() > 3, 10000);
    window.frame->OnCmdMsg(CommandId::Snapshot);
    const QStringList files = window.Files(window.folders.snapshotPath);
    QCOMPARE(files.size(), 1);
    // Eight digits of date and six of time, as in 20261215_163000.bmp; the folder was empty, so no
    // "-2" is added.
    QVERIFY2(QRegularExpression("^\\d{8}_\\d{6}\\.bmp$").match(files[0]).hasMatch(), qPrintable(files[0]));
    const QString path = QString::fromStdString(window.folders.snapshotPath) + "/" + files[0];
    QCOMPARE(window.Status(), "Snapshot saved as " + path);
    QFile file(path);
    // 54 bytes are the 14-byte file header and the 40-byte info header. A row of 640 pixels takes
    // 1920 bytes, a multiple of 4, so there is no padding and the file has 921654 bytes.
    QCOMPARE(file.size(), qint64{54 + 640 * 480 * 3});
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(54);
    QCOMPARE(header.left(2), QByteArray("BM"));
    // Byte 28 is the low byte of the bits-per-pixel field; 24 matches the three bytes per pixel in
    // the size above.
    QCOMPARE(static_cast<int>(header[28]), 24);
    QVERIFY(!QImage(path).isNull());
}

void CaptureTest::snapshotFolderProblemsAreSaidAndWriteNothing()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().FramesArrived() > 3, 10000);

    // A folder the operator chose that is not there is not made up.
    window.folders.snapshotPath = window.Folder("gone");
    window.frame->OnCmdMsg(CommandId::Snapshot);
    // The comparison follows the command directly: a snapshot's outcome is in the status bar when
    // OnCmdMsg returns.
    QCOMPARE(window.Status(), "Snapshot not saved: the folder " + QString::fromStdString(window.folders.snapshotPath) +
                                  " does not exist");
    QVERIFY(!QDir(QString::fromStdString(window.folders.snapshotPath)).exists());

    // A folder that cannot be written (root writes anywhere: the test then only checks the rest).
    window.folders.snapshotPath = window.Folder("locked");
    QDir().mkpath(QString::fromStdString(window.folders.snapshotPath));
    // Reading and entering stay allowed, so the folder can still be listed below; only creating
    // files in it is refused.
    QFile::setPermissions(QString::fromStdString(window.folders.snapshotPath), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    window.frame->OnCmdMsg(CommandId::Snapshot);
    if (geteuid() != 0) {
        QVERIFY2(window.Status().startsWith("Snapshot not saved: the folder"), qPrintable(window.Status()));
        QVERIFY(window.Files(window.folders.snapshotPath).isEmpty());
    }

    // The desktop's own picture folder is made when it is missing.
    window.folders.snapshotPath = window.folders.picturesDefault;
    window.frame->OnCmdMsg(CommandId::Snapshot);
    // This folder is as absent as "gone" was, but it equals picturesDefault, and that alone makes
    // the difference between creating it and refusing.
    QVERIFY2(window.Status().startsWith("Snapshot saved as"), qPrintable(window.Status()));
    QCOMPARE(window.Files(window.folders.picturesDefault).size(), 1);
}

void CaptureTest::snapshotBeforeAnyPictureSaysSo()
{
    Window window;
    // The build fails, but the camera stays selected, so the command has a device and gets as far
    // as asking for a picture.
    window.Select("127.0.1.77");  // nothing answers there
    window.frame->OnCmdMsg(CommandId::Snapshot);
    QCOMPARE(window.Status(), QStringLiteral("Snapshot not saved: there is no picture yet"));
    QVERIFY(window.Files(window.folders.snapshotPath).isEmpty());
}

void CaptureTest::networkRecordingStartsAndStopsWhilePlaying()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().FramesArrived() > 3, 10000);
    QCOMPARE(window.frame->toolBarState().GetButtonState(CommandId::StartCapture), ButtonState::Enabled);

    window.StartCapture();
    // The two buttons take turns: Start capture disappears while Stop capture is offered, and it
    // comes back after the stop.
    QCOMPARE(window.frame->toolBarState().GetButtonState(CommandId::StartCapture), ButtonState::Hidden);
    QCOMPARE(window.frame->toolBarState().GetButtonState(CommandId::StopCapture), ButtonState::Enabled);
    QVERIFY(window.frame->session().capture().IsRecording());
    // The path is taken while the recording runs and serves for the tool tip, the final message
    // and the file's size.
    const QString path = QString::fromStdString(window.frame->session().capture().RecordingPath());
    QVERIFY2(path.endsWith(".mkv"), qPrintable(path));
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->recordingIndicator()->text().startsWith("Recording 00:00:02"), 5000);
    QCOMPARE(window.frame->recordingIndicator()->toolTip(), "Recording to " + path);

    window.frame->OnCmdMsg(CommandId::StopCapture);
    // The file is completed after the command has returned, so the message is awaited.
    QTRY_COMPARE(window.Status(), "Recording saved as " + path);
    QCOMPARE(window.frame->toolBarState().GetButtonState(CommandId::StartCapture), ButtonState::Enabled);
    QVERIFY(!window.frame->session().capture().IsRecording());
    QTRY_COMPARE(window.frame->recordingIndicator()->text(), QString());
    QVERIFY(QFile(path).size() > 10000);
    // Stopping the recording must not disturb the stream: the count is taken after the stop and
    // has to grow by more than ten.
    const auto frames = window.frame->session().capture().FramesArrived();
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().FramesArrived() > frames + 10, 5000);
    QVERIFY(window.closer.texts.isEmpty());
}

using Ending = std::function<void(Window&, std::uint32_t otherCamera)>;
// Lets Qt Test store the std::function in a data column, so that each row can bring its own way of
// ending.
Q_DECLARE_METATYPE(Ending)

void CaptureTest::everyEndingOfARecordingFinishesItsFile_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("Stop") << Ending([](Window& w, std::uint32_t) { w.frame->OnCmdMsg(CommandId::Stop); });
    QTest::newRow("File > Exit") << Ending([](Window& w, std::uint32_t) { w.frame->OnCmdMsg(CommandId::Exit); });
    QTest::newRow("format change") << Ending([](Window& w, std::uint32_t) {
        // The choice is set before the signal is emitted, so that a handler reading the box finds
        // the new format.
        QComboBox* box = w.frame->formatBar()->Box(FormatBox::VideoFormat);
        box->setCurrentIndex(1);
        emit w.frame->formatBar()->selectionChanged(FormatBox::VideoFormat);
    });
    QTest::newRow("camera change") << Ending([](Window& w, std::uint32_t other) { w.frame->player().SelectDevice(other); });
}

// The writer of a sending camera's recording gets its end before the graph is paused or
// stopped: the file has its index, duration and segment size, and the command does not wait out
// the recording's time limit (a generous bound; bench_video_recording_end measures).
void CaptureTest::everyEndingOfARecordingFinishesItsFile()
{
    QFETCH(Ending, ending);
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    // Both simulators use the one port the window knows, so their addresses tell them apart.
    CamsimProcess other({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready() && other.Ready(), (camera.Errors() + other.Errors()).c_str());
    Window window;
    // Entered before the recording starts, so the camera change row times only the switch and not
    // the adding of the entry.
    const std::uint32_t otherId = window.frame->refresh().AddManualEntry(HostOrder(other.Address()));
    window.Select(camera.Address());
    CVMR_Capture& capture = window.frame->session().capture();
    QTRY_VERIFY_WITH_TIMEOUT(capture.FramesArrived() > 3, 10000);
    window.StartCapture();
    // A copy of the path: after the ending the test looks only at the file and no longer at the
    // capture, which may have moved to another camera or been closed.
    const std::string path = capture.RecordingPath();
    QTRY_VERIFY_WITH_TIMEOUT(capture.NetworkRecordingHasBegun(), 5000);
    // A second of recording provides the frames for the count of at least 20 blocks below.
    QTest::qWait(1000);

    const auto start = std::chrono::steady_clock::now();
    ending(window, otherId);
    const auto took = std::chrono::steady_clock::now() - start;
    // This limit covers the command alone; completing the file has its own five seconds
    // afterwards.
    QVERIFY2(took < std::chrono::milliseconds(2500),
             qPrintable(QString("%1 ms").arg(std::chrono::duration_cast<std::chrono::milliseconds>(took).count())));
    // The file is finished on the session's worker, soon after.
    QTRY_VERIFY_WITH_TIMEOUT(ReadMatroskaFacts(path).Finished(), 5000);
    const MatroskaFacts facts = ReadMatroskaFacts(path);
    QVERIFY2(facts.Finished(), qPrintable(QString("segment size known %1, cues %2, duration %3 s")
                                              .arg(facts.segmentSizeKnown)
                                              .arg(facts.hasCues)
                                              .arg(facts.durationSeconds)));
    QVERIFY2(facts.blocks >= 20, qPrintable(QString::number(facts.blocks)));
}

// A recording ended before the camera's first frame came, by Stop capture or by Stop: no file,
// and the status bar says why.
void CaptureTest::recordingWithoutAPictureLeavesNoFile()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().FramesArrived() > 3, 10000);
    // In both rounds SIGSTOP freezes the simulator without closing its connections, so the stream
    // stays up but brings no pictures. The recording is ended before SIGCONT, so none can slip
    // into it.
    for (const std::uint32_t end : {CommandId::StopCapture, CommandId::Stop}) {
        ::kill(camera.Pid(), SIGSTOP);
        QTest::qWait(300);  // frames on their way have arrived
        window.StartCapture();
        // A recording counts as running from its start, even though its first picture has not
        // come.
        QVERIFY(window.frame->session().capture().IsRecording());
        window.frame->OnCmdMsg(end);
        ::kill(camera.Pid(), SIGCONT);
        QTRY_COMPARE(window.Status(), QStringLiteral("Recording ended: no picture arrived"));
        QVERIFY2(window.Files(window.folders.videoPath).isEmpty(), qPrintable(window.Files(window.folders.videoPath).join(' ')));
        QTRY_COMPARE(window.frame->toolBarState().GetButtonState(CommandId::StartCapture), ButtonState::Enabled);
        // Each round closes with pictures arriving again, because the next one needs a playing
        // stream before it freezes the camera.
        window.frame->OnCmdMsg(CommandId::Play);
        QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().FramesArrived() > 3, 10000);
    }
}

// Two snapshots of an IR raw stream within one second: the second bitmap and its 16-bit PNG
// get "-2", and the first pair stays.
void CaptureTest::twoSnapshotsInOneSecondKeepBoth()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    CVMR_Capture& capture = window.frame->session().capture();
    QTRY_VERIFY_WITH_TIMEOUT(capture.FramesArrived() > 3, 10000);
    QComboBox* box = window.frame->formatBar()->Box(FormatBox::VideoFormat);
    // If the box had no such entry, findText would return -1 and the box would be left without a
    // choice.
    box->setCurrentIndex(box->findText(QStringLiteral("IR raw (320 x 240)")));
    emit window.frame->formatBar()->selectionChanged(FormatBox::VideoFormat);
    window.Settle();
    // Counted from the end of the rebuild, so the frames awaited are in the new format and not
    // left over from the old one.
    const auto shown = capture.FramesArrived();
    QTRY_VERIFY_WITH_TIMEOUT(capture.FramesArrived() > shown + 3, 10000);
    const QString folder = QString::fromStdString(window.folders.snapshotPath) + "/";
    // The two must fall into one second; a pair that straddles a second is taken again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Every attempt starts with an empty folder; files of an earlier attempt would spoil the
        // count of four.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        window.frame->OnCmdMsg(CommandId::Snapshot);
        // The list is sorted by name and ".bmp" comes before ".png", so the first entry is the
        // bitmap of the first pair.
        const QString first = window.Files(window.folders.snapshotPath).value(0);
        window.frame->OnCmdMsg(CommandId::Snapshot);
        QStringList files = window.Files(window.folders.snapshotPath);
        files.sort();
        // Four files without a "-2.bmp" are two pairs with different times, so a second passed
        // between them. Any other result goes on to the comparison and fails there if it is wrong.
        if (files.size() == 4 && !files.contains(first.chopped(4) + "-2.bmp"))
            continue;
        const QString stem = first.chopped(4);
        // A hyphen sorts before a full stop, so the "-2" names lead: for the stem 20261215_163000
        // the list begins with 20261215_163000-2.bmp.
        QCOMPARE(files, (QStringList{stem + "-2.bmp", stem + "-2.png", stem + ".bmp", stem + ".png"}));
        QCOMPARE(window.Status(), "Snapshot saved as " + folder + stem + "-2.bmp and " + folder + stem + "-2.png");
        QVERIFY(QFile(folder + stem + ".png").size() > 0);
        return;
    }
    QFAIL("no two snapshots within one second");
}

// The frozen simulator keeps its connections open, so the loss has to be noticed by pictures
// staying away and not by a closed socket.
void CaptureTest::lostStreamIsSaidAndRecovered()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().FramesArrived() > 3, 10000);
    QObject::connect(window.frame->statusBar(), &QStatusBar::messageChanged, [](const QString& message) {
        qInfo("%s status: %s", qPrintable(Stamp()), qPrintable(message));
    });
    window.StartCapture();
    const QString firstFile = QString::fromStdString(window.frame->session().capture().RecordingPath());
    // The first file holds a picture (a recording without one leaves no file).
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().NetworkRecordingHasBegun(), 5000);

    qInfo("%s camera stopped (SIGSTOP)", qPrintable(Stamp()));
    ::kill(camera.Pid(), SIGSTOP);
    QTRY_VERIFY_WITH_TIMEOUT(window.Status().startsWith("Stream lost"), 8000);
    // The status text alone could be left over from something else; the player itself must also
    // regard the stream as lost.
    QVERIFY(window.frame->session().playback().IsStreamLost());
    QVERIFY(!window.frame->session().capture().IsRecording());  // the first file is complete
    QTest::qWait(3000);  // tries against a camera that does not answer

    ::kill(camera.Pid(), SIGCONT);
    qInfo("%s camera continued (SIGCONT)", qPrintable(Stamp()));
    // This wording appears only if the recording is taken up again too; without one the message is
    // just "Stream resumed".
    QTRY_VERIFY_WITH_TIMEOUT(window.Status().startsWith("Stream resumed; recording to "), 25000);
    const auto frames = window.frame->session().capture().FramesArrived();
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().FramesArrived() > frames, 10000);
    qInfo("%s first frame after the camera returned", qPrintable(Stamp()));
    // The recording goes on in a new file.
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().IsRecording(), 5000);
    QVERIFY(QString::fromStdString(window.frame->session().capture().RecordingPath()) != firstFile);
    // Exactly two files: the tries made while the camera did not answer left none behind.
    QCOMPARE(window.Files(window.folders.videoPath).size(), 2);
    QVERIFY(window.closer.texts.isEmpty());
}

// An ordinary RTSP camera states no size: the player guesses 320 x 240 until the first frame
// says 640 x 480. The box (x 120, y 90, 80 x 60 in the camera's pixels) must then cover view
// pixels 120..199 x 90..149 of the 640 x 480 view, not twice that.
void CaptureTest::overlayFollowsTheDecodedSizeWhenTheDescriptionHasNone()
{
    CamsimProcess camera({"--header", "--plain-sdp", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    QImage area(32, 32, QImage::Format_RGB32);
    // Plain red makes the box recognisable in the grabbed picture by its colour.
    area.fill(Qt::red);
    const QString bitmap = window.home.filePath("area.bmp");
    QVERIFY(area.save(bitmap, "BMP"));
    window.frame->session().capture().SetAreaBitmapPath(bitmap.toStdString());
    window.frame->SetUseAreaSource([] { return true; });
    window.Select(camera.Address());
    QTRY_COMPARE_WITH_TIMEOUT(window.frame->session().capture().VideoWidth(), 640, 10000);
    QCOMPARE(window.frame->session().capture().VideoHeight(), 480);
    // At this size one view pixel is one camera pixel, so the box's coordinates can be checked
    // without scaling.
    QTRY_COMPARE(window.frame->view()->contentsRect().size(), QSize(640, 480));
    // The grab waits for several more paintings, so that it shows the box at the corrected size
    // and not one drawn from the guess.
    const auto painted = window.frame->view()->FramesPainted();
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->view()->FramesPainted() > painted + 3, 5000);

    const QImage image = window.frame->view()->grab(window.frame->view()->contentsRect()).toImage();
    const auto tinted = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        // Measures how far red stands above the mean of green and blue. A grey pixel gives 0,
        // while (200, 100, 100) gives 100 and counts, so the box may let the picture show through.
        return c.red() - (c.green() + c.blue()) / 2 > 50;
    };
    // Four points one pixel inside the corners of 120..199 x 90..149, and one near the middle.
    for (const auto& [x, y] : {std::pair{121, 91}, {198, 91}, {121, 148}, {198, 148}, {160, 120}})
        QVERIFY2(tinted(x, y), qPrintable(QString("inside at %1,%2").arg(x).arg(y)));
    // Four points two or three pixels beyond the edges. The last, (300, 220), would lie inside a
    // box drawn at twice the scale, which would cover 240..399 x 180..299.
    for (const auto& [x, y] : {std::pair{118, 120}, {202, 120}, {160, 87}, {160, 152}, {300, 220}})
        QVERIFY2(!tinted(x, y), qPrintable(QString("outside at %1,%2").arg(x).arg(y)));
}

// An element of the running graph fails: GStreamer's reason is said in the status bar without a
// message box, and the camera is played again.
void CaptureTest::graphErrorReachesTheWindowAndPlayingComesBack()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    CVMR_Capture& capture = window.frame->session().capture();
    QTRY_VERIFY_WITH_TIMEOUT(capture.FramesArrived() > 3, 10000);
    QStringList said;
    // Messages replace each other in the bar; collecting them keeps one that is gone before the
    // next look.
    QObject::connect(window.frame->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& message) { said << message; });

    // The extra reference keeps the decoder alive for the thread even if the graph is taken down
    // meanwhile.
    GstElementRef decoder = AddRef(capture.Decoder());
    // The error is posted from a thread other than the window's, as a streaming thread would do,
    // and has to find its way to the status bar.
    std::thread streaming([&] {
        GST_ELEMENT_ERROR(decoder.get(), STREAM, DECODE, ("Injected decoding failure"), (nullptr));
    });
    streaming.join();
    QTRY_VERIFY(said.contains("Video error: Injected decoding failure"));
    // The graph is stopped as soon as the error is reported; playing again is a separate, later
    // step.
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Stopped});
    QTRY_VERIFY_WITH_TIMEOUT(said.contains("Stream resumed"), 10000);
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Running});
    QVERIFY(window.closer.texts.isEmpty());
}

QTEST_MAIN(CaptureTest)
#include "CaptureTest.moc"
