// A recording of the simulator's IR raw stream opened in the real window (offscreen): it shows in
// the view through the thermal view, seeks and steps land on their frames, the pointer reads the
// still scene's temperature, camera commands are off while it is shown, Snapshot writes the
// frame shown with its counts, choosing the camera plays it live again, and files that are no
// recording are said in a message box.
#include "CChildView.h"
#include "CMainFrame.h"
#include "CVMR_Capture.h"
#include "CommandIds.h"
#include "DeviceRefresh.h"
#include "FormatBar.h"
#include "HostOrder.h"
#include "LinkSettings.h"
#include "PictureArea.h"
#include "QtWaitFor.h"
#include "RawSnapshot.h"
#include "RecordingReader.h"
#include "MeasurementControls.h"
#include "RecordingTools.h"
#include "RegionChart.h"
#include "ReplayControls.h"
#include "StillSceneCamera.h"
#include "ThermalControls.h"

#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <fstream>

namespace {

using namespace std::chrono_literals;

// Handed to the record command as its --format, so the frames in ir.mkv, and every count compared
// below, come from this stream.
constexpr const char* kIrRaw = "IR raw (320 x 240)";

// A file that can't be opened gives an empty vector, not an error, so callers notice a missing
// file only through what they do with the bytes.
std::vector<std::uint8_t> FileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Truncate matters for bad.mkv, which is written again for each data row: a shorter row must not
// keep the tail of a longer one.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// One main window with its own temporary home, built anew by each test so that no replay state
// carries over. Members are destroyed in reverse order: the frame goes first, while the folders it
// asks for and the directory on disk still exist.
struct Window {
    QTemporaryDir home;
    CaptureFolders folders;
    std::unique_ptr<CMainFrame> frame;

    Window()
    {
        folders = {Folder("snaps"), Folder("videos"), Folder("Pictures"), Folder("Videos")};
        // Of the four folders, just the one that snapshots are written to is created here.
        QDir().mkpath(QString::fromStdString(folders.snapshotPath));
        MainFrameOptions options;
        options.startWorkers = false;
        options.networkDiscovery = false;
        frame = std::make_unique<CMainFrame>(options);
        // The lambda holds this and hands back a copy of folders on each call, so a Window must
        // stay where it was constructed for as long as its frame lives.
        frame->SetCaptureFolderSource([this] { return folders; });
        frame->show();
    }
    std::string Folder(const char* name) const { return home.filePath(QString::fromLatin1(name)).toStdString(); }
    ReplayControls& Replay() const { return *frame->replay(); }
    // Opens path and waits until the file is read (or refused).
    void Open(const QString& path)
    {
        frame->OpenRecording(path);
        // Opening goes on after OpenRecording returns. The wait ends either way, on a refusal or
        // once a frame count is known, and its result is dropped, so callers check IsOpen()
        // themselves.
        WaitFor([this] { return !Replay().IsOpen() || Replay().Opened().frameCount > 0; }, 20s);
    }
    // Waits until the replay shows frame index (paused there).
    bool Shows(int index)
    {
        // Both conditions are needed: while playing, the index could match for a moment and then
        // move on. Called during playback, this succeeds only if playback stops by itself on that
        // frame.
        return WaitFor([&] { return Replay().Position().index == index && !Replay().Position().playing; }, 10s);
    }
    QString Status() const { return frame->statusBar()->currentMessage(); }
    // A click of the left button over frame pixel (x, y).
    void Click(int x, int y, int width, int height)
    {
        CChildView* view = frame->view();
        // ClientPoint counts from the corner of the client area, while mouse events count from the
        // widget's corner; adding the top left of contentsRect bridges the two.
        const QPoint at = view->contentsRect().topLeft() + ClientPoint(x, y, width, height);
        // sendEvent delivers at once, so the whole click has been handled on return. On release
        // the button is no longer among those held, as Qt reports it for a real mouse.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view, &event);
        }
    }
    // Runs an export and waits for its outcome.
    QString Export(const ExportRequest& request, bool cancel = false)
    {
        // The spy is connected before the export starts; an export that ended quickly would
        // otherwise emit its signal unseen and the wait would run its full 60 s.
        QSignalSpy ended(frame->recordingTools(), &RecordingTools::exportEnded);
        frame->recordingTools()->StartExport(request);
        if (cancel)  // as the operator does: the dialog's button
            frame->recordingTools()->Progress()->findChild<QPushButton*>()->click();
        WaitFor([&] { return ended.count() > 0; }, 60s);
        return frame->recordingTools()->LastOutcome();
    }
    // The point of the view's client area over frame pixel (x, y) of a width x height picture.
    QPoint ClientPoint(int x, int y, int width, int height) const
    {
        // Aims at the middle of the frame pixel, hence 2x + 1 over 2 * width. With a 320 wide
        // frame shown 640 wide, pixel 10 covers columns 20 and 21, and 21 * 640 / 640 gives 21.
        // The shown rectangle's own offset skips the letterbox bars. Width and height must not be
        // zero.
        const QSize client = frame->view()->ClientSize();
        const PixelRect shown = LetterboxRect(width, height, client.width(), client.height());
        return {shown.x + (2 * x + 1) * shown.width / (2 * width), shown.y + (2 * y + 1) * shown.height / (2 * height)};
    }
};

}  // namespace

class RecordingReplayTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void replaysMeasuresAndSnapshotsTheFrameShown();
    void exportsFramesAndRegionStatistics();
    void choosingTheCameraPlaysItLiveAgain();
    void aFileCutShortOpensUpToItsLastWholeFrame();
    void filesThatAreNoRecordingAreSaid_data();
    void filesThatAreNoRecordingAreSaid();

private:
    // All tests share this folder: ir.mkv is written once by initTestCase and then only read,
    // while cut.mkv and bad.mkv are made by the tests that need them.
    QString File(const char* name) const { return folder_.filePath(QString::fromLatin1(name)); }

    QTemporaryDir folder_;
    std::unique_ptr<StillSceneCamera> camera_;
};

void RecordingReplayTest::initTestCase()
{
    camera_ = std::make_unique<StillSceneCamera>();
    QVERIFY2(camera_->Ready(), camera_->Errors().c_str());
    QVERIFY(camera_->SetTable(true));
    const ProgramResult recorded =
        RunProgram(VEXO_CTL_PATH,
                   {"record", camera_->Address(), File("ir.mkv").toStdString(), "--seconds", "2", "--format", kIrRaw,
                    "--rtsp-port", camera_->RtspPort()},
                   30s);
    QVERIFY2(recorded.exitStatus == 0, recorded.error.c_str());
}

void RecordingReplayTest::cleanupTestCase()
{
    camera_.reset();
}

void RecordingReplayTest::replaysMeasuresAndSnapshotsTheFrameShown()
{
    // A second reader, independent of the window, supplies the expected frame count, times and
    // counts, so the window is not checked against itself.
    RecordingReader::Opened reference = RecordingReader::Open(File("ir.mkv").toStdString());
    QVERIFY2(reference.reader, reference.message.c_str());
    const int count = reference.reader->FrameCount();
    // The steps below use fixed frames up to 15 and later count - 8, so a recording of a few
    // frames would make them meaningless.
    QVERIFY(count > 20);

    Window window;
    window.Open(File("ir.mkv"));
    ReplayControls& replay = window.Replay();
    QVERIFY(replay.IsOpen());
    QCOMPARE(replay.Opened().frameCount, count);
    QVERIFY(replay.Opened().hasFacts);
    QVERIFY(replay.Bar()->isVisible());
    // It plays from the start, in the view.
    QVERIFY(WaitFor([&] { return replay.Position().index >= 3; }, 10s));
    QVERIFY(WaitFor([&] { return window.frame->view()->FramesPainted() > 0; }, 5s));

    // Seeks and steps land on their frames, paused, with their time.
    struct Move {
        const char* name;
        std::function<void()> go;
        int lands;
    };
    // The order counts, as each step starts where the one before ended: 10, on to 11, back to 10.
    // Stepping back from 0 stays at 0, and count + 5 is held to count - 1. A time slightly after
    // frame 15's own still gives 15, and that last row leaves frame 15 shown for the checks after
    // the loop.
    const Move moves[] = {
        {"seek", [&] { replay.Slider()->setValue(10); }, 10},
        {"step on", [&] { replay.Bar()->findChild<QAction*>(QStringLiteral("replayOn"))->trigger(); }, 11},
        {"step back", [&] { replay.Bar()->findChild<QAction*>(QStringLiteral("replayBack"))->trigger(); }, 10},
        {"step back at the start", [&] { replay.Replay()->Seek(0), replay.Replay()->Step(-1); }, 0},
        {"seek past the end", [&] { replay.Replay()->Seek(count + 5); }, count - 1},
        {"by time", [&] { replay.Replay()->SeekTime(reference.reader->FrameTimes()[15] + 1000000); }, 15},
    };
    for (const Move& move : moves) {
        // The play action toggles, so it is triggered only while playing; on a paused replay it
        // would start playback.
        if (replay.Position().playing)
            replay.PlayAction()->trigger();
        move.go();
        QVERIFY2(window.Shows(move.lands), move.name);
        QCOMPARE(replay.TimeLabel()->text(),
                 ReplayControls::PositionText(move.lands, count, reference.reader->FrameTimes()[move.lands]));
        QCOMPARE(replay.Slider()->value(), move.lands);
    }

    // The pointer over the warm blob reads the temperature the simulator holds there.
    const std::optional<RecordedFrame> shown = reference.reader->Frame(15);
    QVERIFY(shown);
    // The replay's position can be right before the thermal view holds the frame. Waiting for its
    // size and then for identical counts ensures the pointer reads frame 15 and not an earlier
    // one.
    QVERIFY(WaitFor([&] { return window.frame->session().capture().Thermal().FrameSize().first == shown->width; }, 5s));
    QVERIFY(WaitFor([&] {
        const RawFrame newest = window.frame->session().capture().Thermal().NewestFrame();
        return newest.counts == shown->counts;
    }, 5s));
    window.frame->thermalControls()->ShowPointer(
        window.ClientPoint(camera_->BlobX(), camera_->BlobY(), shown->width, shown->height));
    const QString reading = window.frame->thermalControls()->PointerPane()->text();
    // First the text must match the formatted count of the recorded pixel, then its number must
    // match the simulator's own temperature, which ties the display to the scene and not just to
    // the file.
    QCOMPARE(reading, QString::fromStdString(CountText(shown->Plane().At(camera_->BlobX(), camera_->BlobY()),
                                                       TemperatureScale::CentiKelvin, false)));
    // The number is the part before the first space. In steps of a hundredth of a degree, rounding
    // costs up to 0.005, so 0.006 accepts that and little more.
    QVERIFY2(std::abs(reading.section(QLatin1Char(' '), 0, 0).toDouble() - camera_->BlobCelsius()) < 0.006,
             qPrintable(reading));

    // Camera commands are off; a recording cannot be started from it.
    for (std::uint32_t id : {CommandId::Play, CommandId::Freeze, CommandId::AutoFocus, CommandId::StartCapture})
        QVERIFY2(!window.frame->Action(id)->isEnabled(), qPrintable(QString::number(id)));
    QVERIFY(!window.frame->formatBar()->isEnabled());
    QVERIFY(window.frame->Action(CommandId::Snapshot)->isEnabled());
    // Sent straight to the command handler, past the disabled action, so the handler itself has to
    // refuse to record.
    window.frame->OnCmdMsg(CommandId::StartCapture);
    QVERIFY(window.frame->recordingIndicator()->text().isEmpty());
    QVERIFY(window.frame->player().refresh().devices().currentDevice() == nullptr);

    // Snapshot: the frame shown, with its counts bit for bit.
    window.frame->OnCmdMsg(CommandId::Snapshot);
    QVERIFY2(window.Status().startsWith(QStringLiteral("Snapshot saved as ")), qPrintable(window.Status()));
    // The status names two files joined by " and "; everything after the first such joint is taken
    // as the path of the raw PNG.
    const QString rawPath = window.Status().section(QStringLiteral(" and "), 1);
    const std::optional<RawFrame> saved = ReadRawSnapshotPng(FileBytes(rawPath));
    QVERIFY2(saved, qPrintable(rawPath));
    QCOMPARE(saved->width, shown->width);
    QVERIFY(saved->counts == shown->counts);

    // Played on to the end, it stops there.
    replay.SpeedBox()->setCurrentIndex(replay.SpeedBox()->count() - 1);
    replay.Replay()->Seek(count - 8);
    QVERIFY(window.Shows(count - 8));
    replay.PlayAction()->trigger();
    QVERIFY(WaitFor([&] { return replay.Position().atEnd; }, 10s));
    QCOMPARE(replay.Position().index, count - 1);
}

void RecordingReplayTest::exportsFramesAndRegionStatistics()
{
    Window window;
    window.Open(File("ir.mkv"));
    QVERIFY(window.Replay().IsOpen());
    const int count = window.Replay().Opened().frameCount;
    const QString out = window.home.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    // Matches finished names of both formats, since the TIFFs of the first export are still in the
    // folder when the cancelled CSV export is checked.
    const QRegularExpression finished(QStringLiteral("^frame-\\d{6}\\.(tiff|csv)$"));

    // A range of frames, each a whole file.
    ExportRequest request;
    request.recording = File("ir.mkv").toStdString();
    request.folder = out.toStdString();
    request.format = ExportFormat::Tiff16;
    // Both ends are included: 2 to 4 makes three files, numbered by their place in the recording
    // and not from zero.
    request.first = 2;
    request.last = 4;
    QCOMPARE(window.Export(request), QStringLiteral("Exported 3 frames to ") + out);
    QCOMPARE(QDir(out).entryList(QDir::Files),
             (QStringList{"frame-000002.tiff", "frame-000003.tiff", "frame-000004.tiff"}));

    // Cancelled at once: what was written is whole, nothing half-written stays.
    request.format = ExportFormat::Csv;
    request.first = 0;
    request.last = count - 1;
    const QString cancelled = window.Export(request, true);
    QVERIFY2(cancelled.startsWith(QStringLiteral("Export cancelled")), qPrintable(cancelled));
    const QStringList left = QDir(out).entryList(QDir::Files);
    for (const QString& name : left)
        QVERIFY2(finished.match(name).hasMatch(), qPrintable(name));
    // Fewer CSV files than frames shows that the cancel really cut the export short; the TIFFs are
    // filtered out so they don't count.
    QVERIFY(left.filter(QStringLiteral(".csv")).size() < count);

    // A folder that is not there: said, and nothing written.
    request.folder = window.home.filePath(QStringLiteral("gone")).toStdString();
    QVERIFY(window.Export(request).startsWith(QStringLiteral("Export failed: ")));
    QVERIFY(WaitFor([&] { return window.frame->recordingTools()->Problem() != nullptr; }, 5s));
    window.frame->recordingTools()->Problem()->close();

    // A spot on the warm blob, plotted over the whole file at the simulator's temperature.
    if (window.Replay().Position().playing)
        window.Replay().PlayAction()->trigger();
    // The size is zero until a frame has arrived, and ClientPoint would then divide by zero.
    QVERIFY(WaitFor([&] { return window.frame->session().capture().Thermal().FrameSize().first > 0; }, 5s));
    const auto [width, height] = window.frame->session().capture().Thermal().FrameSize();
    window.frame->measurement()->SetTool(MeasureTool::Spot);
    window.Click(camera_->BlobX(), camera_->BlobY(), width, height);
    QCOMPARE(window.frame->measurement()->Editor().Regions().size(), std::size_t{1});
    QSignalSpy read(window.frame->recordingTools(), &RecordingTools::chartRead);
    window.frame->OnCmdMsg(ReplayCommandId::RegionChart);
    QVERIFY(window.frame->recordingTools()->ChartDock()->isVisible());
    QVERIFY(WaitFor([&] { return read.count() > 0; }, 60s));
    // maxima is indexed by region first and then by frame, so the single spot has one series with
    // a value for each frame of the file.
    const RegionStatistics& statistics = window.frame->recordingTools()->Chart()->Statistics();
    QCOMPARE(statistics.labels.size(), std::size_t{1});
    QCOMPARE(static_cast<int>(statistics.maxima[0].size()), count);
    QVERIFY(statistics.kelvin);
    for (double maximum : statistics.maxima[0])
        QVERIFY2(std::abs(maximum - camera_->BlobKelvin()) < 0.006, qPrintable(QString::number(maximum)));
    const QString csv = window.home.filePath(QStringLiteral("regions.csv"));
    // An empty string is the expected result of a save that worked; any other text is printed by
    // QCOMPARE when it fails.
    QCOMPARE(window.frame->recordingTools()->SaveStatistics(csv), QString());
    QFile saved(csv);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // Trimming drops the final line break, which would otherwise split off an empty last line. One
    // region gives one row per frame, plus the header: count + 1.
    const QList<QByteArray> lines = saved.readAll().trimmed().split('\n');
    QCOMPARE(lines.first(), QByteArray("frame,time_s,region,unit,minimum,maximum,average"));
    QCOMPARE(lines.size(), count + 1);
}

void RecordingReplayTest::choosingTheCameraPlaysItLiveAgain()
{
    LinkSettings settings;
    settings.rtspPort = static_cast<std::uint16_t>(std::stoi(camera_->RtspPort()));
    // The simulator's RTSP port is put in the link settings before the window is built, so the
    // later connection goes to that port.
    SetLinkSettings(settings);
    Window window;
    // The returned id doubles as the command that chooses this camera, which is how OnCmdMsg(id)
    // below switches from the recording to the live picture.
    const std::uint32_t id = window.frame->refresh().AddManualEntry(HostOrder(camera_->Address()));
    window.Open(File("ir.mkv"));
    QVERIFY(window.Replay().IsOpen());
    window.frame->OnCmdMsg(id);
    // Checked without waiting: the replay has to be closed by the time the command returns. Only
    // the live frames are given time to arrive.
    QVERIFY(!window.Replay().IsOpen());
    QVERIFY(!window.Replay().Bar()->isVisible());
    QVERIFY(window.frame->formatBar()->isEnabled());
    QVERIFY(WaitFor([&] { return window.frame->session().capture().FramesArrived() > 3; }, 15s));
}

void RecordingReplayTest::aFileCutShortOpensUpToItsLastWholeFrame()
{
    // The vectors returned by FileBytes live until the end of this statement, and QByteArray
    // copies the bytes, so whole stays valid afterwards.
    const QByteArray whole = QByteArray(reinterpret_cast<const char*>(FileBytes(File("ir.mkv")).data()),
                                        static_cast<qsizetype>(FileBytes(File("ir.mkv")).size()));
    // Keeps the first six tenths, so 1000 bytes would become 600: enough for some frames but not
    // all, as the count check below requires.
    WriteFile(File("cut.mkv"), whole.left(whole.size() * 6 / 10));
    RecordingReader::Opened reference = RecordingReader::Open(File("ir.mkv").toStdString());
    QVERIFY(reference.reader);

    Window window;
    window.Open(File("cut.mkv"));
    QVERIFY(window.Replay().IsOpen());
    const int frames = window.Replay().Opened().frameCount;
    QVERIFY2(frames > 0 && frames < reference.reader->FrameCount(), qPrintable(QString::number(frames)));
    // A seek to the last frame while playing stops there.
    window.Replay().Replay()->Seek(frames - 1);
    QVERIFY(window.Shows(frames - 1));
    QVERIFY(window.Replay().Position().atEnd);
}

// Each row runs the test below once, from plain text and a file of no bytes to the first 300 bytes
// of the real recording.
void RecordingReplayTest::filesThatAreNoRecordingAreSaid_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("not a recording at all\n");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("Matroska header only") << QByteArray::fromHex("1a45dfa3a34286810142f7810142f2810442f381084282886d6174726f736b61");
    QTest::newRow("cut in its header") << QByteArray(reinterpret_cast<const char*>(FileBytes(File("ir.mkv")).data()), 300);
}

void RecordingReplayTest::filesThatAreNoRecordingAreSaid()
{
    QFETCH(QByteArray, bytes);
    WriteFile(File("bad.mkv"), bytes);
    Window window;
    window.Open(File("bad.mkv"));
    // The window may close the replay before the message box exists, so the box is waited for on
    // its own.
    QVERIFY(WaitFor([&] { return window.Replay().Problem() != nullptr; }, 10s));
    QVERIFY(!window.Replay().IsOpen());
    QVERIFY(window.Replay().Problem()->isVisible());
    QVERIFY2(window.Replay().Problem()->text().contains(QStringLiteral("bad.mkv")),
             qPrintable(window.Replay().Problem()->text()));
    // The camera commands are back as they were, and a good file opens after it.
    QVERIFY(window.frame->formatBar()->isEnabled());
    window.Replay().Problem()->close();
    window.Open(File("ir.mkv"));
    QVERIFY(window.Replay().IsOpen());
}

QTEST_MAIN(RecordingReplayTest)
#include "RecordingReplayTest.moc"
