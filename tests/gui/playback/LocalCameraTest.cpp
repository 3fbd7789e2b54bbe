// A local camera in the real window on a private X server (no network: discovery off, the
// machine's capture devices replaced by a test-pattern camera): listed and played at start,
// followed when IEEE-1394 cameras are plugged and unplugged, and recorded by Start capture /
// Stop capture, or told why a recording could not start. With VEXO_EVIDENCE_DIR set, the screen is saved there once the camera plays.
#include "CMainFrame.h"
#include "CVMR_Capture.h"
#include "CaptureCommands.h"
#include "CommandIds.h"
#include "DeviceRefresh.h"
#include "FakeVideoDeviceEvents.h"
#include "FormatBar.h"
#include "MessageBoxCloser.h"
#include "RecordedFile.h"

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

namespace {

constexpr const char* kCameraPath = "1394#VEXO&KR910#D2040000012E5C00#fw1";
constexpr const char* kArrivingPath = "1394#VEXO&KR910#2E160000012E5C00#fw2";

CaptureDeviceEntry TestPatternEntry(const char* name, const char* path)
{
    CaptureDeviceEntry device;
    device.friendlyName = name;
    device.devicePath = path;
    device.testPattern = true;
    return device;
}

struct Window {
    MessageBoxCloser closer;
    QTemporaryDir home;
    CaptureFolders folders;
    std::vector<CaptureDeviceEntry> present{TestPatternEntry("VEXO KR910", kCameraPath)};
    std::atomic<int> listingsMissingEverything{0};  // the next ones find no device at all
    FakeVideoDeviceEvents* events = nullptr;  // owned by the window
    std::unique_ptr<CMainFrame> frame;

    Window()
    {
        folders = {Folder("snaps"), Folder("videos"), Folder("Pictures"), Folder("Videos")};
        QDir().mkpath(QString::fromStdString(folders.videoPath));
        MainFrameOptions options;
        options.networkDiscovery = false;  // the machine's own network sees nothing of this test
        options.captureDevices = [this] {
            if (listingsMissingEverything > 0) {
                --listingsMissingEverything;
                return std::vector<CaptureDeviceEntry>{};
            }
            return present;
        };
        options.openDeviceEvents = [this] {
            auto made = std::make_unique<FakeVideoDeviceEvents>();
            events = made.get();
            return std::unique_ptr<IVideoDeviceEvents>(std::move(made));
        };
        frame = std::make_unique<CMainFrame>(options);
        frame->SetCaptureFolderSource([this] { return folders; });
        frame->show();
    }
    std::string Folder(const char* name) const { return home.filePath(name).toStdString(); }
    QStringList DeviceEntries() const
    {
        QStringList labels;
        for (QAction* action : frame->devicesPopup()->actions())
            if (!action->isSeparator() && DeviceRefresh::IsSelectableId(action->property("commandId").toUInt()))
                labels << action->text();
        return labels;
    }
    bool Playing() const
    {
        return frame->session().capture().state() == CVMR_Capture::Running && frame->session().capture().FramesArrived() > 5;
    }
};

}  // namespace

class LocalCameraTest : public QObject {
    Q_OBJECT
private slots:
    void firstLocalCameraPlaysAtStart();
    void firewirePlugAndUnplugWhilePlaying();
    void localRecordingGivesAReadableAvi();
    void recordingThatCannotStartSaysWhyAndThePreviewGoesOn();
};

void LocalCameraTest::firstLocalCameraPlaysAtStart()
{
    Window window;
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->refresh().devices().currentDevice() != nullptr, 10000);
    QCOMPARE(window.frame->refresh().devices().currentDevice()->menuId, DeviceList::kFirstMenuId);
    QCOMPARE(window.DeviceEntries(), QStringList{QStringLiteral("VEXO KR910 (1234)")});
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QVERIFY(window.frame->formatBar()->IsBoxEnabled(FormatBox::VideoFormat));
    QVERIFY(window.closer.texts.isEmpty());

    if (const QByteArray folder = qgetenv("VEXO_EVIDENCE_DIR"); !folder.isEmpty()) {
        // A few frames on the screen, and the Devices menu open on the camera's checked entry.
        QTest::qWait(1000);
        QMenu* devices = window.frame->devicesPopup();
        devices->popup(window.frame->mapToGlobal(QPoint(40, window.frame->menuBar()->height())));
        QTest::qWait(500);
        QDir().mkpath(QString::fromLocal8Bit(folder));
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        devices->hide();
        QVERIFY(screen.save(QString::fromLocal8Bit(folder) + QStringLiteral("/local-camera-at-start.png")));
    }
}

void LocalCameraTest::firewirePlugAndUnplugWhilePlaying()
{
    Window window;
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QVERIFY(window.events != nullptr);

    // Plugged in twice without an unplug: two entries, named as the device list names the path.
    window.present.push_back(TestPatternEntry("VEXO KR910 second", kArrivingPath));
    window.events->Push(IVideoDeviceEvents::Change::Arrival, {"", kArrivingPath, "/dev/fw2"});
    window.events->Push(IVideoDeviceEvents::Change::Arrival, {"", kArrivingPath, "/dev/fw2"});
    // A USB capture camera plugged in while running waits for the next start.
    window.events->Push(IVideoDeviceEvents::Change::Arrival, {"VEXO USB", "usb#vid_7a3e&pid_1004#1#video3", "/dev/video3"});
    QTRY_COMPARE(window.DeviceEntries(), (QStringList{QStringLiteral("VEXO KR910 (1234)"), QStringLiteral("VEXO KR910 second"),
                                                      QStringLiteral("VEXO KR910 second")}));
    QCOMPARE(window.frame->refresh().devices().currentDevice()->menuId, DeviceList::kFirstMenuId);

    // The camera being played is unplugged: its entry goes, playback stops, the boxes are disabled.
    window.events->Push(IVideoDeviceEvents::Change::Removal, {"VEXO KR910", kCameraPath, "/dev/fw1"});
    QTRY_COMPARE(window.DeviceEntries().size(), 2);
    QVERIFY(window.frame->refresh().devices().currentDevice() == nullptr);
    QTRY_VERIFY(window.frame->session().capture().state() != CVMR_Capture::Running);
    QVERIFY(!window.frame->formatBar()->IsBoxEnabled(FormatBox::VideoFormat));
    QVERIFY(!window.frame->formatBar()->IsBoxEnabled(FormatBox::FrameRate));
    QVERIFY(!window.frame->formatBar()->IsBoxEnabled(FormatBox::TemperatureFormat));

    // The remaining camera can be chosen and plays.
    const std::uint32_t next = DeviceList::kFirstMenuId + 1;
    window.frame->OnCmdMsg(next);
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QVERIFY(window.closer.texts.isEmpty());
}

void LocalCameraTest::localRecordingGivesAReadableAvi()
{
    Window window;
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QVERIFY(window.frame->OnCmdMsg(CommandId::StartCapture));
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().IsRecording(), 5000);
    const std::string path = window.frame->session().capture().RecordingPath();
    QTest::qWait(1500);
    QVERIFY(window.frame->OnCmdMsg(CommandId::StopCapture));
    QTRY_VERIFY_WITH_TIMEOUT(!window.frame->session().capture().IsRecording(), 5000);
    QVERIFY(QString::fromStdString(path).endsWith(QStringLiteral(".avi")));
    const FileContents contents = ReadBack(path);
    QVERIFY(contents.complete);
    QVERIFY2(contents.frames >= 10, qPrintable(QString::number(contents.frames)));
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);  // the preview goes on

    // Unplugged while it records: the file is completed, the window says the recording ended.
    QVERIFY(window.frame->OnCmdMsg(CommandId::StartCapture));
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->session().capture().IsRecording(), 5000);
    const std::string cut = window.frame->session().capture().RecordingPath();
    QVERIFY(cut != path);
    QTest::qWait(1000);
    window.events->Push(IVideoDeviceEvents::Change::Removal, {"VEXO KR910", kCameraPath, "/dev/fw1"});
    QTRY_VERIFY_WITH_TIMEOUT(!window.frame->session().capture().IsRecording(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->Action(CommandId::StartCapture)->isVisible(), 5000);
    const FileContents unplugged = ReadBack(cut);
    QVERIFY(unplugged.complete);
    QVERIFY2(unplugged.frames >= 5, qPrintable(QString::number(unplugged.frames)));
}

// The recording graph cannot be built (the camera is not found at that moment): the window says
// so and why, keeps Start capture, and shows the camera's preview again.
void LocalCameraTest::recordingThatCannotStartSaysWhyAndThePreviewGoesOn()
{
    Window window;
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QStringList said;
    QObject::connect(window.frame->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& message) { said << message; });
    window.listingsMissingEverything = 1;
    QVERIFY(window.frame->OnCmdMsg(CommandId::StartCapture));
    QTRY_COMPARE(window.frame->statusBar()->currentMessage(),
                 QStringLiteral("Recording not started: the camera cannot be found"));
    QVERIFY(!window.frame->session().capture().IsRecording());
    QVERIFY(window.frame->Action(CommandId::StartCapture)->isVisible());
    QVERIFY(!window.frame->Action(CommandId::StopCapture)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QTest::qWait(1200);  // the recording indicator's ticks: no recording that started or ended
    for (const QString& message : said)
        QVERIFY2(!message.startsWith("Recording to") && !message.startsWith("Recording ended"), qPrintable(message));
    QVERIFY(window.frame->Action(CommandId::StartCapture)->isVisible());
    QVERIFY(QDir(QString::fromStdString(window.folders.videoPath)).isEmpty());
    QVERIFY(window.closer.texts.isEmpty());
}

QTEST_MAIN(LocalCameraTest)
#include "LocalCameraTest.moc"
