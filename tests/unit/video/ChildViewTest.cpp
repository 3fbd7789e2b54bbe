// The video view on the offscreen platform: background without video, the test-pattern
// preview painted into it.

#include "RecordingFrameServices.h"
#include "TestPatternCamera.h"
#include "OffscreenApplication.h"
#include "CChildView.h"
#include "CVMR_Capture.h"
#include "IFrameServices.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {


QApplication& App()
{
    // Qt needs a QApplication before a widget can be created, so the tests call this before they
    // construct a view.
    return OffscreenApplication();
}

QColor CentreColour(QWidget& widget)
{
    // Grabbing renders the widget into a pixmap, so its paint code runs even when the view has not
    // been shown.
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(ChildView, WithoutGraphShowsTheWindowBackground)
{
    App();
    RecordingFrameServices frame;
    CVMR_Capture capture{frame};
    CChildView view;
    view.resize(200, 150);
    EXPECT_EQ(CentreColour(view), view.palette().window().color());
}

TEST(ChildView, PaintsTheNewestFrameIntoTheView)
{
    App();
    RecordingFrameServices frame;
    CVMR_Capture capture{frame};
    // Replaces the search for real devices, so that the build below finds the pattern camera by
    // its id "test#1".
    capture.SetCaptureDeviceLister([] { return OneTestPatternCamera("test camera", "test#1"); });
    CChildView view;
    view.resize(642, 482);
    view.show();
    capture.BuildPreviewGraph("test#1", &view, -1);
    // Without a running graph the loop below would only wait out its ten seconds.
    ASSERT_EQ(capture.state(), CVMR_Capture::Running);
    QElapsedTimer timer;
    timer.start();
    // qWait runs the event loop, which repaints need in order to be delivered; a plain sleep would
    // keep the count from rising.
    while (view.FramesPainted() < 5 && timer.elapsed() < 10000)
        QTest::qWait(20);
    EXPECT_GE(view.FramesPainted(), 5u) << "the view was not asked to repaint for new frames";
    EXPECT_NE(CentreColour(view), view.palette().window().color());
    // The view is destroyed before the capture, so the graph that was given its address has to be
    // torn down first.
    capture.TearDown();
    EXPECT_TRUE(frame.messages.empty());
    EXPECT_TRUE(capture.TakeMessages().empty());
}

}  // namespace
