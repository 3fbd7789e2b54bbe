// The X video surface on a real X server (tests/support/with-xvfb.sh starts one): pictures put
// into a window through shared memory at every size, the cases where it must refuse, and the
// video view presenting frames on it without painting them on the user-interface thread.
// Run with VEXO_TEST_DISPLAY_WITHOUT_SHM=1 on a server without the shared-memory extension,
// where the view must paint the frames itself.

#include "CChildView.h"
#include "CVMR_Capture.h"
#include "OffscreenApplication.h"
#include "ProcessResources.h"
#include "RecordingFrameServices.h"
#include "TestPatternCamera.h"
#include "CVideoRenderer.h"
#include "XcbVideoSurface.h"

#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <gtest/gtest.h>


namespace {

bool DisplayWithoutSharedMemory()
{
    return qEnvironmentVariable("VEXO_TEST_DISPLAY_WITHOUT_SHM") == QLatin1String("1");
}

class OnXServer : public ::testing::Test {
protected:
    // The application exists before the fixtures' widgets.
    struct ApplicationStarted {
        ApplicationStarted() { OffscreenApplication(); }
    } application;

    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through with-xvfb.sh)";
    }
};

class SharedMemorySurface : public OnXServer {
protected:
    void SetUp() override
    {
        OnXServer::SetUp();
        if (IsSkipped())
            return;
        if (DisplayWithoutSharedMemory())
            GTEST_SKIP() << "the display has no shared memory";
        window.setAttribute(Qt::WA_NativeWindow);
        window.resize(200, 100);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        surface = XcbVideoSurface::Open();
        ASSERT_TRUE(surface) << "the display answers with shared memory";
        ASSERT_TRUE(surface->SetWindow(static_cast<std::uint32_t>(window.winId()), window.size()));
    }

    // What the display shows in the window now.
    QImage Shown() { return window.screen()->grabWindow(window.winId()).toImage(); }

    // Waits until the display shows colour at point of the window.
    bool ShowsAt(QPoint point, QColor colour)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QImage shown = Shown();
            if (shown.valid(point) && shown.pixelColor(point) == colour)
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    QWidget window;
    std::shared_ptr<XcbVideoSurface> surface;
};

// Left half red, right half blue, over whatever target the surface gives.
void PaintHalves(QPainter& painter, const QRect& target)
{
    const int half = target.width() / 2;
    painter.fillRect(QRect(target.topLeft(), QSize(half, target.height())), Qt::red);
    painter.fillRect(QRect(target.left() + half, target.top(), target.width() - half, target.height()), Qt::blue);
}

TEST_F(SharedMemorySurface, PutsEachPictureIntoTheWindowAtEverySize)
{
    // Growing needs a bigger segment, shrinking a picture of the new shape: a stale segment
    // would show skewed rows or leave the far corner unpainted.
    const QSize sizes[] = {{200, 100}, {640, 480}, {97, 61}, {333, 250}};
    for (const QSize size : sizes) {
        window.resize(size);
        QTest::qWait(20);
        surface->SetSize(size);
        ASSERT_TRUE(surface->Present(&PaintHalves)) << size.width() << "x" << size.height();
        EXPECT_TRUE(ShowsAt({0, 0}, Qt::red)) << size.width() << "x" << size.height();
        EXPECT_TRUE(ShowsAt({size.width() - 1, size.height() - 1}, Qt::blue)) << size.width() << "x" << size.height();
        EXPECT_TRUE(ShowsAt({size.width() / 2 - 1, size.height() / 2}, Qt::red)) << size.width() << "x" << size.height();
    }
    EXPECT_EQ(surface->PicturesPresented(), std::size(sizes));
}

TEST_F(SharedMemorySurface, RefusesOnceItHasNoWindow)
{
    surface->Detach();
    EXPECT_FALSE(surface->Present(&PaintHalves)) << "the window is gone";
    EXPECT_EQ(surface->PicturesPresented(), 0u);
}

TEST_F(SharedMemorySurface, AWindowDestroyedUnderneathMakesItUnusable)
{
    ASSERT_TRUE(surface->Present(&PaintHalves));
    window.windowHandle()->destroy();  // the native window goes without the surface being told
    bool refused = false;
    for (int attempt = 0; attempt < 50 && !refused; ++attempt) {
        refused = !surface->Present(&PaintHalves);
        QTest::qWait(10);
    }
    EXPECT_TRUE(refused) << "the display's error reached the surface";
    EXPECT_FALSE(surface->Usable());
}

// The test-pattern camera, played in a view on the X server.
class PlayingView : public OnXServer {
protected:
    void SetUp() override
    {
        OnXServer::SetUp();
        if (IsSkipped())
            return;
        capture.SetCaptureDeviceLister([] { return OneTestPatternCamera("test camera", "test#1"); });
        view.resize(322, 242);
        view.installEventFilter(&paints);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    void TearDown() override { capture.TearDown(); }

    // What the display shows over the view's client area (the screen itself, not Qt's idea of
    // the widget: the surface's window is painted by nobody Qt knows).
    QImage ShownOnScreen()
    {
        const QRect client = view.contentsRect();
        const QPoint origin = view.mapToGlobal(client.topLeft());
        return view.screen()->grabWindow(0, origin.x(), origin.y(), client.width(), client.height()).toImage();
    }

    // Counts the view's own paint events.
    struct PaintCounter : QObject {
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Paint;
            return false;
        }
        int count = 0;
    } paints;
    RecordingFrameServices frame;
    CVMR_Capture capture{frame};
    CChildView view;
};

TEST_F(PlayingView, FramesArePresentedOnTheSurfaceNotPaintedByTheView)
{
    if (DisplayWithoutSharedMemory())
        GTEST_SKIP() << "the display has no shared memory";
    capture.BuildPreviewGraph("test#1", &view, -1);
    ASSERT_EQ(capture.state(), CVMR_Capture::Running);
    CVideoRenderer* surface = view.Renderer();  // the view holds the sink past the teardown
    ASSERT_TRUE(surface);
    const int paintsBefore = paints.count;
    QTRY_VERIFY_WITH_TIMEOUT(surface->PicturesPresented() >= 30, 10000);
    EXPECT_TRUE(surface->ShowsOnWindow());
    EXPECT_LT(paints.count - paintsBefore, 10) << "frames went through the user-interface thread";
    EXPECT_GE(view.FramesPainted(), 30u);

    capture.TearDown();
    const auto presented = surface->PicturesPresented();
    QTest::qWait(200);
    EXPECT_EQ(surface->PicturesPresented(), presented) << "nothing is presented after the teardown";
    const QImage shown = ShownOnScreen();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), view.palette().window().color())
        << "without video the view shows its background again";
}

TEST_F(PlayingView, FramesOfTheViewsSizeAreShownFromTheDecodersBuffersOthersStretched)
{
    if (DisplayWithoutSharedMemory())
        GTEST_SKIP() << "the display has no shared memory";
    capture.BuildPreviewGraph("test#1", &view, -1);  // 320 x 240, the size of the view's client area
    ASSERT_EQ(capture.state(), CVMR_Capture::Running);
    ASSERT_EQ(view.ClientSize(), QSize(320, 240));
    CVideoRenderer* surface = view.Renderer();
    ASSERT_TRUE(surface);
    QTRY_VERIFY_WITH_TIMEOUT(surface->PicturesPresentedAsIs() >= 10, 10000);

    // Paused, the newest frame stays: the screen must show exactly that frame.
    ASSERT_TRUE(capture.TogglePause());
    QTest::qWait(300);
    const QImage frame = capture.GetCurrentImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(ShownOnScreen().convertToFormat(QImage::Format_RGB32), frame) << "the shown frame is not the newest";
    ASSERT_TRUE(capture.TogglePause());

    // Twice the size: every frame is stretched over the view instead.
    view.resize(642, 482);
    const auto asIs = surface->PicturesPresentedAsIs();
    const auto all = surface->PicturesPresented();
    QTRY_VERIFY_WITH_TIMEOUT(surface->PicturesPresented() >= all + 10, 10000);
    EXPECT_LE(surface->PicturesPresentedAsIs(), asIs + 1) << "a frame of another size was put as it is";
}

// Play and Stop, again and again, into the view on the X server: every torn-down graph gives
// its shared-memory frame buffers and descriptors back.
TEST_F(PlayingView, StopAndPlayManyTimesGivesBackFrameMemoryAndDescriptors)
{
    const auto cycle = [&] {
        capture.BuildPreviewGraph("test#1", &view, -1);
        ASSERT_EQ(capture.state(), CVMR_Capture::Running);
        QTRY_VERIFY_WITH_TIMEOUT(capture.FramesArrived() >= 3, 10000);
        capture.TogglePause();
        capture.StopGraph();
        capture.TearDown();
        QTest::qWait(20);
    };
    for (int i = 0; i < 3; ++i)
        cycle();
    const int mappings = SharedMemoryMappings();
    const int descriptors = OpenDescriptors();
    for (int i = 0; i < 20; ++i)
        cycle();
    EXPECT_LE(SharedMemoryMappings(), mappings);
    EXPECT_LE(OpenDescriptors(), descriptors);
}

TEST_F(PlayingView, WithoutSharedMemoryTheViewPaintsTheFrames)
{
    if (!DisplayWithoutSharedMemory())
        GTEST_SKIP() << "the display has shared memory";
    EXPECT_FALSE(XcbVideoSurface::Open());
    capture.BuildPreviewGraph("test#1", &view, -1);
    ASSERT_EQ(capture.state(), CVMR_Capture::Running);
    ASSERT_TRUE(view.Renderer());
    EXPECT_FALSE(view.Renderer()->ShowsOnWindow());
    QTRY_VERIFY_WITH_TIMEOUT(view.FramesPainted() >= 10, 10000);
    EXPECT_GE(paints.count, 10);
}

}  // namespace
