// The window's local resource channel: what the operator is told, the window kept responsive
// while a camera takes its time, and the window's link carrying local requests.
#include "CMainFrame.h"
#include "CameraLink.h"
#include "LinkResult.h"
#include "LocalExchangeRunner.h"
#include "LocalRequestBlock.h"
#include "LocalResourceChannel.h"
#include "RecordingFrameServices.h"

#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace {

LocalCaptureFacts UsbCamera()
{
    return {true, true, "/dev/video3", 4, ""};
}

LocalCaptureFacts FirewireCamera()
{
    return {true, false, "", 0, "/dev/fw1"};
}

}  // namespace

class LocalExchangeTest : public QObject {
    Q_OBJECT
private slots:
    void statusTextSaysWhyNothingReachedTheCamera()
    {
        auto block = *BuildLocalReadBlock(".a");
        const struct {
            const char* name;
            int result;
            LocalCaptureFacts facts;
            std::vector<std::uint8_t> answer;
            std::string text;
        } cases[] = {
            {"no graph", kLinkGeneralFailure, {}, {}, "Nothing reached the camera: the camera is not playing"},
            {"permission", -EACCES, UsbCamera(), {},
             "Nothing reached the camera: no permission to use /dev/video3 (the user must be in the video group)"},
            {"busy", -EBUSY, UsbCamera(), {},
             "Nothing reached the camera: the camera's control channel is busy with another request"},
            {"unplugged", -ENODEV, UsbCamera(), {}, "Nothing reached the camera: the camera is gone"},
            {"no way on Linux", kLocalNoInterface, {true, false, "", 0, ""}, {},
             "Nothing reached the camera: the camera offers no control channel on this system"},
            {"silent camera", 0, UsbCamera(), {0, 0}, "The camera did not answer"},
            {"answered", 0, UsbCamera(), {0x12, 0x00}, ""},
            {"answered a refusal", 0, UsbCamera(), {0xFF, 0x05}, ""},
            {"1394: permission", -EACCES, FirewireCamera(), {},
             "Nothing reached the camera: no permission to use /dev/fw1 (the user must be in the video group)"},
            {"1394: request left in the block", 0, FirewireCamera(), {0x00, 0x38, 0x00, 0x00, 0x5C, 0x2E, 0x01},
             "The camera did not answer"},
            {"1394: rejected", 0, FirewireCamera(), {0x0A, 0x38, 0x00, 0x00, 0x5C, 0x2E, 0x01},
             "The camera rejected the command"},
            {"1394: answered", 0, FirewireCamera(), {0x09, 0x38, 0x00, 0x00, 0x5C, 0x2E, 0x12, 0x00}, ""},
        };
        for (const auto& c : cases) {
            std::fill(block.bytes.begin(), block.bytes.end(), 0);
            // USB answers go to offset 6; an AV/C response replaces the block from offset 0.
            std::copy(c.answer.begin(), c.answer.end(), block.bytes.begin() + (c.facts.avcDeviceNode.empty() ? 6 : 0));
            QCOMPARE(LocalExchangeStatusText(c.result, c.facts, block.bytes.data()), c.text);
        }
    }

    // A camera that takes 300 ms, asked on a worker as the camera session does: the window's
    // timers keep running meanwhile without any loop of the runner's own, and the caller gets
    // the result and the answer in its block.
    void windowKeepsRunningWhileTheCameraTakesItsTime()
    {
        RecordingFrameServices frame;
        LocalExchangeRunner runner(frame);
        std::thread::id exchangeThread;
        runner.SetExchange([&](std::uint32_t, ILocalCaptureDriver& driver, std::uint8_t* block) {
            exchangeThread = std::this_thread::get_id();
            if (!driver.HasExtensionUnit())
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            block[6] = 0x12;
            return 0;
        });
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        auto block = *BuildLocalWriteBlock(*ResourceValuePtr(MakeByteValue(1)), ".image.state.freeze.set");
        std::atomic<int> result = 1;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            result = runner.Run(UsbCamera(), block.length, block.bytes.data());
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        worker.join();
        QCOMPARE(result.load(), 0);
        QCOMPARE(block.bytes[6], std::uint8_t{0x12});
        QVERIFY(exchangeThread != std::this_thread::get_id());
        QVERIFY2(ticks >= 5, qPrintable(QString("timer ticks during the exchange: %1").arg(ticks)));
        QVERIFY(frame.statusTexts.empty());
    }

    // A failure found on a worker is told in the status bar through the window's thread.
    void failureOnAWorkerIsPostedToTheStatusBar()
    {
        RecordingFrameServices frame;
        LocalExchangeRunner runner(frame);
        runner.SetExchange([](std::uint32_t, ILocalCaptureDriver&, std::uint8_t*) { return -EACCES; });
        auto block = *BuildLocalReadBlock(".a");
        std::thread worker([&] { runner.Run(UsbCamera(), block.length, block.bytes.data()); });
        worker.join();
        QVERIFY(frame.statusTexts.empty());
        QTRY_COMPARE(frame.statusTexts.size(), std::size_t{1});
        QCOMPARE(frame.statusTexts,
                 std::vector<std::string>{
                     "Nothing reached the camera: no permission to use /dev/video3 (the user must be in the video group)"});
    }

    // The window's link carries local requests to the graph of the camera being played; with
    // none the request fails at once and the status bar says so.
    void windowLinkReportsALocalRequestWithoutGraph()
    {
        MainFrameOptions options;
        options.startWorkers = false;
        CMainFrame window(options);
        auto block = *BuildLocalWriteBlock(*ResourceValuePtr(MakeByteValue(1)), ".image.state.freeze.set");
        QCOMPARE(window.session().link().LocalResourceExchange(block.length, block.bytes.data()), kLinkGeneralFailure);
        QCOMPARE(window.statusBar()->currentMessage(), QString("Nothing reached the camera: the camera is not playing"));
    }
};

QTEST_MAIN(LocalExchangeTest)
#include "LocalExchangeTest.moc"
