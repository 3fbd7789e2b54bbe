// Playback in the real window (offscreen) against the simulated camera on loopback.
#include "CChildView.h"
#include "CMainFrame.h"
#include "MessageBoxCloser.h"
#include "CVMR_Capture.h"
#include "CamsimProcess.h"
#include "HostOrder.h"
#include "DeviceRefresh.h"
#include "FormatBar.h"
#include "FrameRateControl.h"
#include "LinkSettings.h"
#include "NetworkResourceExchange.h"
#include "PlaybackController.h"
#include "QtWaitFor.h"
#include "ResourceCodec.h"
#include "ResourceValue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <thread>

namespace {

constexpr std::uint16_t kRtspPort = 18554;

struct Window {
    MessageBoxCloser closer;
    std::unique_ptr<CMainFrame> frame;

    Window()
    {
        LinkSettings settings;
        settings.rtspPort = kRtspPort;
        SetLinkSettings(settings);
        MainFrameOptions options;
        options.startWorkers = false;
        frame = std::make_unique<CMainFrame>(options);
        frame->show();
    }
    // Adds the camera at address as Add Device would and selects it (which plays it).
    CDevice* Select(const std::string& address, int useFrameHeader = 1)
    {
        const auto id = frame->refresh().AddManualEntry(HostOrder(address));
        CDevice* device = frame->refresh().devices().FindByMenuId(id);
        device->useFrameHeader = useFrameHeader;
        frame->player().SelectDevice(id);
        Settle();
        return device;
    }
    // Waits until the build the last command posted has come back (its bars, sizes and boxes
    // done): the window does not wait for it.
    void Settle() { WaitFor([this] { return !frame->session().playback().IsBuilding(); }, std::chrono::seconds(15)); }
    void Play()
    {
        frame->session().playback().OnPlay();
        Settle();
    }
    FormatBar& bar() { return *frame->formatBar(); }
    QStringList Entries(FormatBox box)
    {
        QStringList texts;
        for (int i = 0; i < bar().ItemCount(box); ++i)
            texts << QString::fromStdString(bar().ItemText(box, i));
        return texts;
    }
    std::string Selected(FormatBox box)
    {
        const int index = bar().SelectedIndex(box);
        return index < 0 ? std::string() : bar().ItemText(box, index);
    }
    void Choose(FormatBox box, const QString& text)
    {
        QComboBox* combo = bar().Box(box);
        combo->setCurrentIndex(combo->findText(text));
        emit bar().selectionChanged(box);
        Settle();
    }
};

// Stops the simulator's process (a camera that hangs) and lets it go on, at the latest when the
// scope ends.
class CameraHang {
public:
    explicit CameraHang(const CamsimProcess& camera) : pid(camera.Pid()) {}
    ~CameraHang() { Continue(); }
    void Stop()
    {
        stopped = ::kill(pid, SIGSTOP) == 0;
    }
    void Continue()
    {
        if (stopped)
            ::kill(pid, SIGCONT);
        stopped = false;
    }

private:
    pid_t pid;
    bool stopped = false;
};

QStringList LoggedSets(const CamsimProcess& camera)
{
    QStringList sets;
    for (const QJsonObject& record : camera.LogRecords())
        if (record["kind"].toString() == "set")
            sets << record["path"].toString() + "=" + QString::number(record["value"].toInt());
    return sets;
}

}  // namespace

class PlaybackTest : public QObject {
    Q_OBJECT
private slots:
    void scaleForView();
    void playStopAndPlayAgain();
    void formatChangeRebuildsWithTheChosenCapability();
    void formatBoxSkipsEmptyNamesAndKeepsIndices();
    void temperatureBoxFollowsIrInTheFormatName();
    void temperatureFormatWritesReachTheCamera();
    void temperatureBoxFollowsTheCameraAtEachStart();
    void olderCameraFrameRatesGoToTheStreamResource();
    void stopEndsTheVideoOfARemovedCurrentDevice();
    void cameraThatHungDuringABuildPlaysAgainByItself();
    void playAfterAFailedPlayPlays();
    void hungCameraBuildsWhileTheWindowGoesOn();
    void whatEndsABuildInFlight();
    void goodbyeDuringABuildLeavesTheBarsAlone();
    void quittingDuringADescriptionEndsAtOnce();
};

void PlaybackTest::scaleForView()
{
    const struct {
        int width, height, viewWidth, viewHeight;
    } cases[] = {{160, 120, 640, 480}, {320, 240, 640, 480}, {321, 240, 321, 240}, {640, 480, 640, 480},
                 {800, 480, 800, 480}, {100, 300, 400, 1200}, {0, 0, 0, 0}};
    for (const auto& c : cases)
        QCOMPARE(PlaybackController::ScaleForView(c.width, c.height), std::make_pair(c.viewWidth, c.viewHeight));
}

void PlaybackTest::playStopAndPlayAgain()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    CVMR_Capture& capture = window.frame->session().capture();
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Running});
    QVERIFY(!window.frame->session().playback().IsStopped());
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->view()->FramesPainted() > 3, 10000);
    QCOMPARE(window.Entries(FormatBox::VideoFormat),
             (QStringList{"H.264 (640 x 480)", "MPEG4 (640 x 480)", "Video (320 x 240)", "IR raw (320 x 240)"}));
    QVERIFY(window.bar().IsBoxEnabled(FormatBox::VideoFormat));
    QVERIFY(window.bar().IsBoxEnabled(FormatBox::FrameRate));
    QCOMPARE(window.frame->view()->contentsRect().size(), QSize(640, 480));

    window.frame->session().playback().OnPlay();  // playing already: nothing happens
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Running});

    window.frame->session().playback().OnStop();
    QTRY_COMPARE(capture.state(), std::int32_t{CVMR_Capture::NoGraph});
    QVERIFY(window.frame->session().playback().IsStopped());
    QCOMPARE(window.Entries(FormatBox::VideoFormat).size(), 4);  // the bar keeps what it shows

    const auto painted = window.frame->view()->FramesPainted();
    window.Play();
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Running});
    QCOMPARE(capture.SelectedFormat(), 0);  // the source's default again
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->view()->FramesPainted() > painted + 3, 10000);
    QVERIFY(window.closer.texts.isEmpty());
}

void PlaybackTest::formatChangeRebuildsWithTheChosenCapability()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    window.Choose(FormatBox::VideoFormat, "Video (320 x 240)");
    CVMR_Capture& capture = window.frame->session().capture();
    QCOMPARE(capture.SelectedFormat(), 2);
    QCOMPARE(capture.VideoWidth(), 320);
    QCOMPARE(window.Entries(FormatBox::VideoFormat).size(), 4);  // not refilled
    QVERIFY(!window.bar().IsBoxEnabled(FormatBox::TemperatureFormat));
    // 320 x 240 is shown twice as large.
    QTRY_COMPARE(window.frame->view()->contentsRect().size(), QSize(640, 480));
}

void PlaybackTest::formatBoxSkipsEmptyNamesAndKeepsIndices()
{
    Window window;
    CVMR_Capture& capture = window.frame->session().capture();
    // Nothing answers on this address: the build fails before it reads formats, so the list
    // the test puts in place is the one the box is filled from.
    capture.SetFormatNames({"H.264 (640 x 480)", "", "IR raw (320 x 240)"});
    capture.SetSelectedFormat(2);
    window.Select("127.0.1.77");
    QCOMPARE(window.Entries(FormatBox::VideoFormat), (QStringList{"H.264 (640 x 480)", "IR raw (320 x 240)"}));
    QCOMPARE(window.bar().ItemData(FormatBox::VideoFormat, 1), 2);
    QCOMPARE(window.bar().SelectedIndex(FormatBox::VideoFormat), 1);
    QVERIFY(window.closer.texts.contains("Failed to scan RTSP source"));
}

void PlaybackTest::temperatureBoxFollowsIrInTheFormatName()
{
    Window window;  // no device: only the box and the focus change
    FormatBar& bar = window.bar();
    const std::pair<const char*, bool> cases[] = {
        {"IR only (640 x 480)", true}, {"Video (800 x 480)", false}, {"IR raw", true}, {"MPEG4", false},
        {"ir lower case", false}};
    for (const auto& [name, enabled] : cases) {
        bar.ClearBox(FormatBox::VideoFormat);
        bar.AddItem(FormatBox::VideoFormat, name, 0);
        window.Choose(FormatBox::VideoFormat, name);
        QCOMPARE(bar.IsBoxEnabled(FormatBox::TemperatureFormat), enabled);
    }
}

void PlaybackTest::temperatureFormatWritesReachTheCamera()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    window.bar().EnableBox(FormatBox::TemperatureFormat, true);
    window.Choose(FormatBox::TemperatureFormat, "Temp 0.01K");
    window.Choose(FormatBox::TemperatureFormat, "Signal");
    // Written on the camera session's worker, in the order chosen.
    QTRY_COMPARE(LoggedSets(camera), (QStringList{".tlut.active=1", ".tlut.format=1", ".tlut.active=0"}));
}

// The box shows the table the camera has and is usable only while an IR format plays: a camera
// restarted with its table off, played again in its default format, no longer shows the last
// choice.
void PlaybackTest::temperatureBoxFollowsTheCameraAtEachStart()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address());
    window.Choose(FormatBox::VideoFormat, "IR raw (320 x 240)");
    QVERIFY(window.bar().IsBoxEnabled(FormatBox::TemperatureFormat));
    window.Choose(FormatBox::TemperatureFormat, "Temp 0.01K");
    QTRY_VERIFY(LoggedSets(camera).contains(".tlut.format=1"));  // written by the camera session

    const ResourceValuePtr tableOff(MakeByteValue(0));
    QCOMPARE(NetworkResourceSet(*tableOff, camera.Address(), kFrameHeaderLength, ".tlut.active"), 0);
    window.frame->session().playback().OnStop();
    QTRY_COMPARE(window.frame->session().capture().state(), std::int32_t{CVMR_Capture::NoGraph});
    window.Play();
    QCOMPARE(window.Selected(FormatBox::VideoFormat), std::string("H.264 (640 x 480)"));
    QTRY_COMPARE_WITH_TIMEOUT(window.Selected(FormatBox::TemperatureFormat), std::string("Signal"), 5000);
    QVERIFY(!window.bar().IsBoxEnabled(FormatBox::TemperatureFormat));
}

void PlaybackTest::olderCameraFrameRatesGoToTheStreamResource()
{
    CamsimProcess camera({"--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    window.Select(camera.Address(), 0);
    QCOMPARE(window.Entries(FormatBox::FrameRate), (QStringList{"1 Hz", "2 Hz", "Max"}));
    // The simulator holds 30 in its stream resource: neither 0 nor 1. The answer comes from the
    // camera session's worker.
    QTRY_COMPARE(window.bar().SelectedIndex(FormatBox::FrameRate), 1);
    window.Choose(FormatBox::FrameRate, "1 Hz");
    window.Choose(FormatBox::FrameRate, "Max");
    QTRY_COMPARE(LoggedSets(camera), (QStringList{".system.rtp.frequency=1", ".system.rtp.frequency=0"}));
}

void PlaybackTest::stopEndsTheVideoOfARemovedCurrentDevice()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    CDevice* device = window.Select(camera.Address());
    CVMR_Capture& capture = window.frame->session().capture();
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Running});

    // A DNS-SD goodbye removes the record on the discovery worker; the video plays on.
    std::thread([&] { window.frame->refresh().devices().Remove(device); }).join();
    QCoreApplication::processEvents();
    QCOMPARE(window.frame->refresh().devices().currentDevice(), nullptr);
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Running});

    window.frame->session().playback().OnStop();
    QTRY_COMPARE(capture.state(), std::int32_t{CVMR_Capture::NoGraph});
    QVERIFY(window.frame->session().playback().IsStopped());
}

// The camera hangs while Play or a format change builds its graph: the build fails with its one
// message box, and once the camera goes on the picture comes back without the operator, in the
// format last asked for, and without further boxes.
void PlaybackTest::cameraThatHungDuringABuildPlaysAgainByItself()
{
    const struct {
        const char* name;
        bool playFirst;            // the camera plays before it hangs, then a format is chosen
        std::int32_t format;       // the format playing in the end
    } cases[] = {{"Play", false, 0}, {"format change", true, 2}};
    for (const auto& c : cases) {
        qInfo("case: %s", c.name);
        CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
        QVERIFY2(camera.Ready(), camera.Errors().c_str());
        Window window;
        CVMR_Capture& capture = window.frame->session().capture();
        CameraHang hang(camera);
        if (c.playFirst) {
            window.Select(camera.Address());
            QTRY_VERIFY_WITH_TIMEOUT(capture.FramesArrived() > 3, 10000);
        }
        hang.Stop();
        if (c.playFirst)
            window.Choose(FormatBox::VideoFormat, "Video (320 x 240)");
        else
            window.Select(camera.Address());
        QCOMPARE(window.closer.texts, QStringList{"Failed to scan RTSP source"});
        QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::NoGraph});
        QVERIFY2(window.frame->statusBar()->currentMessage().startsWith("No picture: Failed to scan RTSP source"),
                 qPrintable(window.frame->statusBar()->currentMessage()));
        hang.Continue();
        QElapsedTimer sinceContinued;
        sinceContinued.start();

        QTRY_COMPARE_WITH_TIMEOUT(capture.state(), std::int32_t{CVMR_Capture::Running}, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(capture.FramesArrived() > 3, 10000);
        qInfo("picture back %lld ms after the camera went on", static_cast<long long>(sinceContinued.elapsed()));
        QCOMPARE(capture.SelectedFormat(), c.format);
        QCOMPARE(window.frame->statusBar()->currentMessage(), QStringLiteral("Stream resumed"));
        // The bar shows what plays, also where the failed build had nothing to fill it with.
        QCOMPARE(window.Entries(FormatBox::VideoFormat).size(), 4);
        const int shown = window.bar().SelectedIndex(FormatBox::VideoFormat);
        QVERIFY(shown >= 0);
        QCOMPARE(window.bar().ItemData(FormatBox::VideoFormat, shown), c.format);
        QCOMPARE(window.Entries(FormatBox::FrameRate).first(), QStringLiteral("30.0 Hz"));
        QCOMPARE(window.closer.texts.size(), 1);
        QVERIFY(!window.frame->session().playback().IsStopped());
    }
}

// Play after a Play that failed (the camera hung meanwhile) builds the camera again at once.
void PlaybackTest::playAfterAFailedPlayPlays()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    CVMR_Capture& capture = window.frame->session().capture();
    {
        CameraHang hang(camera);
        hang.Stop();
        window.Select(camera.Address());
    }
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::NoGraph});
    QVERIFY(!window.frame->session().playback().IsStopped());
    window.Play();  // before any try of its own: Play does it
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Running});
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->view()->FramesPainted() > 3, 10000);
    QCOMPARE(window.closer.texts, QStringList{"Failed to scan RTSP source"});
    QCOMPARE(window.frame->statusBar()->currentMessage(), QStringLiteral("Stream resumed"));

    window.frame->session().playback().OnPlay();  // playing: nothing happens
    QCOMPARE(capture.state(), std::int32_t{CVMR_Capture::Running});
}

// A camera whose RTSP port accepts and never answers: the selection returns at once while the
// description waits on the camera session's worker, Play is ignored meanwhile, and the build's
// one message box comes when the description gives up; the window's tries go on quietly.
void PlaybackTest::hungCameraBuildsWhileTheWindowGoesOn()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort), "--hung-rtsp"});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    const auto id = window.frame->refresh().AddManualEntry(HostOrder(camera.Address()));
    window.frame->player().SelectDevice(id);
    QVERIFY(window.frame->session().playback().IsBuilding());  // the selection did not wait for it
    QVERIFY(!window.frame->session().playback().IsStopped());
    window.frame->session().playback().OnPlay();  // ignored while the build runs
    QVERIFY(window.frame->session().playback().IsBuilding());
    QCOMPARE(window.frame->session().capture().state(), std::int32_t{CVMR_Capture::NoGraph});
    window.Settle();
    QTRY_COMPARE(window.closer.texts, QStringList{"Failed to scan RTSP source"});
    QVERIFY2(window.frame->statusBar()->currentMessage().startsWith("No picture: Failed to scan RTSP source"),
             qPrintable(window.frame->statusBar()->currentMessage()));
    QTest::qWait(4000);  // tries of the camera, quiet
    QCOMPARE(window.closer.texts.size(), 1);
}

// Stop, the removal of the device, and a newer selection during the description of a hung
// camera: the build ends at once without its box and without touching the bars; a newer camera
// plays.
void PlaybackTest::whatEndsABuildInFlight()
{
    CamsimProcess hung({"--header", "--rtsp-port", std::to_string(kRtspPort), "--hung-rtsp"});
    CamsimProcess other({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(hung.Ready() && other.Ready(), (hung.Errors() + other.Errors()).c_str());
    const struct {
        const char* name;
        std::function<void(Window&, CDevice*, std::uint32_t otherId)> end;
        bool plays;  // the other camera plays in the end
    } cases[] = {
        {"Stop", [](Window& w, CDevice*, std::uint32_t) { w.frame->session().playback().OnStop(); }, false},
        // An unplugged device stops its playback (what the window's removal steps call).
        {"device unplugged", [](Window& w, CDevice*, std::uint32_t) { w.frame->session().playback().StopAfterRemoval(); }, false},
        {"newer selection", [](Window& w, CDevice*, std::uint32_t id) { w.frame->player().SelectDevice(id); }, true},
    };
    for (const auto& c : cases) {
        qInfo("case: %s", c.name);
        Window window;
        const auto otherId = window.frame->refresh().AddManualEntry(HostOrder(other.Address()));
        const auto id = window.frame->refresh().AddManualEntry(HostOrder(hung.Address()));
        CDevice* device = window.frame->refresh().devices().FindByMenuId(id);
        window.frame->player().SelectDevice(id);
        QVERIFY(window.frame->session().playback().IsBuilding());
        QTest::qWait(300);  // the description is under way
        QElapsedTimer ended;
        ended.start();
        c.end(window, device, otherId);
        CVMR_Capture& capture = window.frame->session().capture();
        if (c.plays) {
            window.Settle();
            QTRY_COMPARE_WITH_TIMEOUT(capture.state(), std::int32_t{CVMR_Capture::Running}, 10000);
            QTRY_VERIFY_WITH_TIMEOUT(capture.FramesArrived() > 3, 10000);
        } else {
            QTRY_VERIFY(!window.frame->session().playback().IsBuilding());  // a removal reaches the window by a post
            QTRY_COMPARE(capture.state(), std::int32_t{CVMR_Capture::NoGraph});
            QVERIFY(window.frame->session().playback().IsStopped());
        }
        qInfo("%s: ended after %lld ms", c.name, static_cast<long long>(ended.elapsed()));
        QTest::qWait(3500);  // past the time the description would have given up
        QVERIFY2(window.closer.texts.isEmpty(), qPrintable(window.closer.texts.join(", ")));
        QVERIFY(!window.frame->statusBar()->currentMessage().startsWith("No picture"));
    }
}

// A DNS-SD goodbye of the camera being built: the build runs to its end as its video would play
// on, and its box still comes; the boxes the removal disabled stay disabled.
void PlaybackTest::goodbyeDuringABuildLeavesTheBarsAlone()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort), "--hung-rtsp"});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    const auto id = window.frame->refresh().AddManualEntry(HostOrder(camera.Address()));
    CDevice* device = window.frame->refresh().devices().FindByMenuId(id);
    window.frame->player().SelectDevice(id);
    QTest::qWait(300);
    std::thread([&] { window.frame->refresh().devices().Remove(device); }).join();
    QTRY_COMPARE(window.frame->refresh().devices().currentDevice(), nullptr);
    QTRY_VERIFY(!window.bar().IsBoxEnabled(FormatBox::VideoFormat));
    window.Settle();
    QTRY_COMPARE(window.closer.texts, QStringList{"Failed to scan RTSP source"});
    QVERIFY(!window.bar().IsBoxEnabled(FormatBox::VideoFormat));
    QVERIFY(!window.bar().IsBoxEnabled(FormatBox::FrameRate));
}

// Quitting while the description waits: the window goes at once (the worker's stop flushes the
// description), well within two seconds.
void PlaybackTest::quittingDuringADescriptionEndsAtOnce()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort), "--hung-rtsp"});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    const auto id = window.frame->refresh().AddManualEntry(HostOrder(camera.Address()));
    window.frame->player().SelectDevice(id);
    QTest::qWait(300);
    QElapsedTimer quitting;
    quitting.start();
    window.frame->close();
    window.frame.reset();
    qInfo("quit in %lld ms", static_cast<long long>(quitting.elapsed()));
    QVERIFY(quitting.elapsed() < 2000);
    QVERIFY(window.closer.texts.isEmpty());
}

QTEST_MAIN(PlaybackTest)
#include "PlaybackTest.moc"
