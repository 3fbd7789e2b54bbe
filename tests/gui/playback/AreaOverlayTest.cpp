// The measurement-area overlay in the real window (offscreen): it belongs to the network camera
// whose box was read, and a local camera chosen after it never shows it: not at its build, not
// when its first frame corrects the size, not when its stream is built again after a loss.
// The network camera is the simulator on loopback, the local one a test-pattern device.
#include "CMainFrame.h"
#include "PlaybackController.h"
#include "CVMR_Capture.h"
#include "CamsimProcess.h"
#include "DeviceRefresh.h"
#include "GstRef.h"
#include "HostOrder.h"
#include "LinkSettings.h"
#include "MessageBoxCloser.h"
#include "TestPatternCamera.h"

#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

namespace {

constexpr std::uint16_t kRtspPort = 18558;
constexpr const char* kLocalPath = "1394#VEXO&KR910#D2040000012E5C00#fw1";

struct Window {
    MessageBoxCloser closer;
    QTemporaryDir home;
    std::unique_ptr<CMainFrame> frame;

    Window()
    {
        LinkSettings settings;
        settings.rtspPort = kRtspPort;
        SetLinkSettings(settings);
        MainFrameOptions options;
        options.networkDiscovery = false;  // the machine's own network sees nothing of this test
        options.captureDevices = [] { return OneTestPatternCamera("VEXO KR910", kLocalPath); };
        options.openDeviceEvents = [] { return std::unique_ptr<IVideoDeviceEvents>(); };
        frame = std::make_unique<CMainFrame>(options);
        QImage area(32, 32, QImage::Format_RGB32);
        area.fill(Qt::red);
        const QString bitmap = home.filePath("area.bmp");
        area.save(bitmap, "BMP");
        frame->session().capture().SetAreaBitmapPath(bitmap.toStdString());
        frame->SetUseAreaSource([] { return true; });
        frame->show();
    }
    CVMR_Capture& capture() { return frame->session().capture(); }
    bool ShowsOverlay() { return capture().Renderer() && capture().Renderer()->HasOverlay(); }
    bool Playing() { return capture().state() == CVMR_Capture::Running && capture().FramesArrived() > 3; }
};

}  // namespace

class AreaOverlayTest : public QObject {
    Q_OBJECT
private slots:
    void localCameraAfterANetworkCameraShowsNoBox();
};

void AreaOverlayTest::localCameraAfterANetworkCameraShowsNoBox()
{
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    QVERIFY2(camera.Ready(), camera.Errors().c_str());
    Window window;
    // The local camera is listed and played at start.
    QTRY_VERIFY_WITH_TIMEOUT(window.frame->refresh().devices().currentDevice() != nullptr && window.Playing(), 10000);
    const std::uint32_t local = window.frame->refresh().devices().currentDevice()->menuId;
    QVERIFY(!window.ShowsOverlay());

    window.frame->player().SelectDevice(window.frame->refresh().AddManualEntry(HostOrder(camera.Address())));
    QTRY_VERIFY_WITH_TIMEOUT(!window.frame->session().playback().IsBuilding(), 15000);  // the build's result is back
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QVERIFY(window.ShowsOverlay());  // the network camera's box

    // The local camera again: no box at its build, nor when its frames come in another size than
    // the build assumed (the camera changes its frame size while it sends): the window follows
    // the frames, the box stays away.
    window.frame->player().SelectDevice(local);
    QVERIFY(window.frame->refresh().devices().currentDevice()->isLocal);
    QTRY_VERIFY_WITH_TIMEOUT(!window.frame->session().playback().IsBuilding(), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QVERIFY(!window.ShowsOverlay());
    GstElementRef filter(gst_bin_get_by_name(GST_BIN(window.capture().Source()->Element()), "format"));
    QVERIFY(filter);
    GstCaps* smaller = gst_caps_from_string("video/x-raw,format=YUY2,width=160,height=120");
    g_object_set(filter.get(), "caps", smaller, nullptr);
    gst_caps_unref(smaller);
    QTRY_COMPARE_WITH_TIMEOUT(window.capture().VideoWidth(), 160, 10000);
    QVERIFY(!window.ShowsOverlay());

    // Its stream fails and is built again by the recovery: still no box.
    QStringList said;
    QObject::connect(window.frame->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& message) { said << message; });
    GstElement* source = window.capture().Source()->Element();
    std::thread([source] { GST_ELEMENT_ERROR(source, RESOURCE, READ, ("Injected read failure"), (nullptr)); }).join();
    QTRY_VERIFY_WITH_TIMEOUT(said.contains("Stream resumed"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(window.Playing(), 10000);
    QVERIFY(!window.ShowsOverlay());
    QVERIFY(window.closer.texts.isEmpty());
}

QTEST_MAIN(AreaOverlayTest)
#include "AreaOverlayTest.moc"
