// The window plays the maker's USB camera (a test-pattern source standing in for its video) and
// controls it through the camera's extension unit on a fake sysfs (FakeUvcCamera answers the
// kernel's control queries). Runs under umockdev-wrapper.
#include "CDevice.h"
#include "CMainFrame.h"
#include "HeldKey.h"
#include "PlaybackController.h"
#include "CVMR_Capture.h"
#include "CameraLink.h"
#include "CaptureDevices.h"
#include "DeviceList.h"
#include "DeviceRefresh.h"
#include "DeviceResourceAccess.h"
#include "FakeUvcCamera.h"
#include "TestPatternCamera.h"

#include "CChildView.h"
#include "CommandIds.h"

#include <QAction>
#include <QElapsedTimer>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>


namespace {

constexpr const char* kDevicePath = "usb#vid_7a3e&pid_1004#0001#video7";

// No workers; the camera's video is a test pattern listed at its device path.
MainFrameOptions NoWorkers()
{
    MainFrameOptions options;
    options.startWorkers = false;
    options.captureDevices = [] { return OneTestPatternCamera("VEXO USB Camera", kDevicePath); };
    return options;
}

// Lists the camera as the enumeration would and selects it (which plays it).
void ListAndSelect(CMainFrame& window)
{
    auto record = std::make_unique<CDevice>();
    record->name = "VEXO USB Camera";
    record->devicePath = kDevicePath;
    record->isLocal = true;
    record->localChannelOnly = true;
    DeviceList& devices = window.refresh().devices();
    record->menuId = devices.AllocateMenuId();
    const std::uint32_t menuId = record->menuId;
    {
        std::lock_guard lock(devices.deviceLock());
        devices.Add(std::move(record));
    }
    window.player().SelectDevice(menuId);
    // The graph is built on the camera session's worker; its result comes back to the window.
    QTest::qWaitFor([&window] { return !window.session().playback().IsBuilding(); }, 15000);
}

// The window's heartbeat: the longest pause between ticks of a 20 ms timer, and the deepest
// event loop a tick ran in (a nested loop inside a handler shows as a deeper level).
struct Heartbeat {
    Heartbeat()
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longestPauseMs = std::max(longestPauseMs, clock.restart());
            deepestLoop = std::max(deepestLoop, QThread::currentThread()->loopLevel());
        });
        timer.start(20);
    }
    QTimer timer;
    QElapsedTimer clock;
    qint64 longestPauseMs = 0;
    int deepestLoop = 0;
};

// The first request whose path holds part; the count of requests when there is none.
std::size_t IndexOf(const std::vector<FakeUvcCamera::Request>& requests, const std::string& part)
{
    const auto found = std::find_if(requests.begin(), requests.end(), [&part](const FakeUvcCamera::Request& request) {
        return request.path.find(part) != std::string::npos;
    });
    return static_cast<std::size_t>(found - requests.begin());
}

}  // namespace

class LocalCameraWindowTest : public QObject {
    Q_OBJECT
private slots:
    void playingCameraIsControlledThroughItsExtensionUnit()
    {
        FakeUvcCamera camera;
        if (!camera.InMockEnvironment())
            QSKIP("needs umockdev-wrapper (the test is registered to run under it)");
        std::string error;
        QVERIFY2(camera.Add("7a3e", "1004", true, error), error.c_str());
        CMainFrame window(NoWorkers());
        ListAndSelect(window);
        QCOMPARE(window.session().capture().state(), CVMR_Capture::Running);
        QCOMPARE(window.session().capture().LocalExchangeFacts().extensionDeviceNode, std::string("/dev/video7"));
        QCOMPARE(int(window.session().capture().LocalExchangeFacts().extensionUnitId), 4);

        // Local playback begins with "bt -b" to the supervisor, sent by the camera session's
        // worker.
        QTRY_COMPARE(camera.Requests().size(), std::size_t{1});
        auto requests = camera.Requests();
        QCOMPARE(requests.size(), std::size_t{1});
        QCOMPARE(requests[0].kind, std::uint8_t{0x11});
        QCOMPARE(requests[0].path, std::string(".appl.supv.exec"));
        QCOMPARE(std::string(reinterpret_cast<const char*>(requests[0].value.data())), std::string("bt -b"));

        const ResourceValuePtr rate = GetDeviceResource(window.refresh().devices().currentDevice(), window.session().link(), ".system.rtp.frequency");
        QVERIFY(rate != nullptr);
        QCOMPARE(rate->payload.integer, 1);
        QCOMPARE(camera.WrongQueries(), 0);
        QVERIFY2(!window.statusBar()->currentMessage().contains("camera"), qPrintable(window.statusBar()->currentMessage()));
    }

    // vexo-ctl asks the camera the player plays at the same moment as the player does: each
    // gets the answer to its own request (the node's lock keeps them apart).
    void playerAndVexoCtlDoNotCrossTheirAnswers()
    {
        FakeUvcCamera camera;
        if (!camera.InMockEnvironment())
            QSKIP("needs umockdev-wrapper (the test is registered to run under it)");
        std::string error;
        QVERIFY2(camera.Add("7a3e", "1004", true, error), error.c_str());
        CMainFrame window(NoWorkers());
        ListAndSelect(window);
        for (int round = 0; round < 3; ++round) {
            QProcess ctl;
            ctl.start(VEXO_CTL_PATH, {"get", "/dev/video7", ".no.such.resource"});
            QVERIFY(ctl.waitForStarted());
            const ResourceValuePtr rate =
                GetDeviceResource(window.refresh().devices().currentDevice(), window.session().link(), ".system.rtp.frequency");
            QVERIFY(ctl.waitForFinished(20000));
            QVERIFY(rate != nullptr);
            QCOMPARE(rate->payload.integer, 1);
            QCOMPARE(ctl.exitCode(), 1);  // its own answer: the camera's refusal
            QVERIFY(ctl.readAllStandardError().contains("camera refused with code 5"));
        }
    }

    // A camera that takes two seconds for each answer: its exchanges run one after another on the
    // camera session's worker, so a key held and a menu command during one return at once, run no
    // event loop of their own, keep the window ticking, and reach the camera in the order given.
    void slowCameraNeitherStopsTheWindowNorNestsItsExchanges()
    {
        FakeUvcCamera camera;
        if (!camera.InMockEnvironment())
            QSKIP("needs umockdev-wrapper (the test is registered to run under it)");
        std::string error;
        QVERIFY2(camera.Add("7a3e", "1004", true, error), error.c_str());
        camera.SetAnswerDelay(std::chrono::milliseconds(2000));
        CMainFrame window(NoWorkers());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ListAndSelect(window);
        window.view()->setFocus();
        QTRY_COMPARE(camera.Requests().size(), std::size_t{1});  // "bt -b", answered in 2 s

        const int loopLevel = QThread::currentThread()->loopLevel();
        Heartbeat heartbeat;
        QElapsedTimer handled;
        handled.start();
        HoldKey(window.windowHandle(), Qt::Key_Up, 10);
        window.Action(CommandId::Freeze)->trigger();
        QVERIFY2(handled.elapsed() < 300, qPrintable(QString::number(handled.elapsed())));

        // Freeze: ".image.adj.freeze" for this camera generation.
        QTRY_VERIFY_WITH_TIMEOUT(IndexOf(camera.Requests(), "freeze") < camera.Requests().size(), 20000);
        const auto requests = camera.Requests();
        QVERIFY(IndexOf(requests, ".gui.button") < IndexOf(requests, "freeze"));
        QCOMPARE(camera.Overlaps(), 0);
        QVERIFY2(heartbeat.longestPauseMs < 300, qPrintable(QString::number(heartbeat.longestPauseMs)));
        QCOMPARE(heartbeat.deepestLoop, loopLevel);
    }

    // A write that reaches nothing still counts as accepted, and the operator reads why.
    void writeThatReachesNothingIsToldInTheStatusBar()
    {
        FakeUvcCamera camera;
        if (!camera.InMockEnvironment())
            QSKIP("needs umockdev-wrapper (the test is registered to run under it)");
        std::string error;
        QVERIFY2(camera.Add("7a3e", "1004", false, error), error.c_str());  // the node takes no queries
        CMainFrame window(NoWorkers());
        ListAndSelect(window);
        QCOMPARE(window.session().capture().state(), CVMR_Capture::Running);
        const ResourceValuePtr freeze(MakeByteValue(1));
        QVERIFY(SetDeviceResource(*freeze, window.session().link(), ".image.state.freeze.set"));
        QVERIFY2(window.statusBar()->currentMessage().startsWith("Nothing reached the camera: "),
                 qPrintable(window.statusBar()->currentMessage()));
    }
};

QTEST_MAIN(LocalCameraWindowTest)
#include "LocalCameraWindowTest.moc"
