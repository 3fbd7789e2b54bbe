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

#include <cerrno>
#include <chrono>
#include <thread>

namespace {

LocalCaptureFacts UsbCamera()
{
    return {true, true, "/dev/video3", 4};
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
            {"no way on Linux", kLocalNoInterface, {true, false, "", 0}, {},
             "Nothing reached the camera: the camera offers no control channel on this system"},
            {"silent camera", 0, UsbCamera(), {0, 0}, "The camera did not answer"},
            {"answered", 0, UsbCamera(), {0x12, 0x00}, ""},
            {"answered a refusal", 0, UsbCamera(), {0xFF, 0x05}, ""},
        };
        for (const auto& c : cases) {
            std::fill(block.bytes.begin() + 6, block.bytes.end(), 0);
            std::copy(c.answer.begin(), c.answer.end(), block.bytes.begin() + 6);
            QCOMPARE(LocalExchangeStatusText(c.result, c.facts, block.bytes.data()), c.text);
        }
    }

    // A camera that takes 300 ms: the window's timers keep running meanwhile, and the caller
    // gets the result and the answer as if the exchange had run on its own thread.
    void windowKeepsRunningWhileTheCameraTakesItsTime()
    {
        RecordingFrameServices frame;
        LocalExchangeRunner runner([] { return UsbCamera(); }, frame);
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
        QCOMPARE(runner.Run(block.length, block.bytes.data()), 0);
        QCOMPARE(block.bytes[6], std::uint8_t{0x12});
        QVERIFY(exchangeThread != std::this_thread::get_id());
        QVERIFY2(ticks >= 5, qPrintable(QString("timer ticks during the exchange: %1").arg(ticks)));
        QVERIFY(frame.statusTexts.empty());
    }

    // Work that runs while an exchange is under way (a timer, posted work) and asks for another
    // one is refused at once instead of waiting behind the first.
    void exchangeAskedForDuringAnotherIsRefused()
    {
        RecordingFrameServices frame;
        LocalExchangeRunner runner([] { return UsbCamera(); }, frame);
        int exchanges = 0;
        runner.SetExchange([&](std::uint32_t, ILocalCaptureDriver&, std::uint8_t* block) {
            ++exchanges;
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            block[6] = 0x12;
            return 0;
        });
        int nested = 1;
        QTimer::singleShot(20, [&] {
            auto inner = *BuildLocalReadBlock(".b");
            nested = runner.Run(inner.length, inner.bytes.data());
        });
        auto block = *BuildLocalReadBlock(".a");
        QCOMPARE(runner.Run(block.length, block.bytes.data()), 0);
        QCOMPARE(nested, -EBUSY);
        QCOMPARE(exchanges, 1);
        QCOMPARE(frame.statusTexts,
                 std::vector<std::string>{"Nothing reached the camera: the camera's control channel is busy with another request"});
    }

    void exchangeFromAnotherThreadFailsWithoutTouchingTheGraph()
    {
        RecordingFrameServices frame;
        bool factsRead = false;
        LocalExchangeRunner runner([&] { factsRead = true; return UsbCamera(); }, frame);
        int result = 0;
        std::thread worker([&] {
            auto block = *BuildLocalReadBlock(".a");
            result = runner.Run(block.length, block.bytes.data());
        });
        worker.join();
        QCOMPARE(result, kLinkGeneralFailure);
        QVERIFY(!factsRead);
    }

    // The window's link carries local requests to the graph of the camera being played; with
    // none the request fails at once and the status bar says so.
    void windowLinkReportsALocalRequestWithoutGraph()
    {
        MainFrameOptions options;
        options.startWorkers = false;
        CMainFrame window(options);
        auto block = *BuildLocalWriteBlock(*ResourceValuePtr(MakeByteValue(1)), ".image.state.freeze.set");
        QCOMPARE(window.link().LocalResourceExchange(block.length, block.bytes.data()), kLinkGeneralFailure);
        QCOMPARE(window.statusBar()->currentMessage(), QString("Nothing reached the camera: the camera is not playing"));
    }
};

QTEST_MAIN(LocalExchangeTest)
#include "LocalExchangeTest.moc"
