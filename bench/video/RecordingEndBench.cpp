// How a network recording ends on each way the operator can end it: the real window (offscreen)
// plays vexo-camsim on loopback, records for a moment, and then Stop, File > Exit, a format
// change, a camera change, the removal of the camera, or Stop after the camera stopped sending
// (SIGSTOP); and Stop capture of a recording that never got a picture (the camera stopped before
// it started). For each: the time the command took, with and without a recording (the
// difference is what ending the recording costs), and what the file holds when read back: its
// size, whether the writer finished it (segment size known, index (Cues) present, duration), and
// its frames.
//
//   bench_video_recording_end [ROUNDS [ENDING]]   (default 3 rounds of every ending)

#include "CMainFrame.h"
#include "CVMR_Capture.h"
#include "CamsimProcess.h"
#include "CaptureCommands.h"
#include "CommandIds.h"
#include "DeviceRefresh.h"
#include "FormatBar.h"
#include "HostOrder.h"
#include "LinkSettings.h"
#include "MatroskaFacts.h"
#include "MessageBoxCloser.h"
#include "PlaybackController.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QStatusBar>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr std::uint16_t kRtspPort = 18571;
using Clock = std::chrono::steady_clock;

void Pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > end)
            return false;
        Pump(10);
    }
    return true;
}

struct Window {
    MessageBoxCloser closer;
    QTemporaryDir home;
    CaptureFolders folders;
    std::unique_ptr<CMainFrame> frame;

    Window()
    {
        LinkSettings settings;
        settings.rtspPort = kRtspPort;
        SetLinkSettings(settings);
        folders = {Folder("snaps"), Folder("videos"), Folder("Pictures"), Folder("Videos")};
        QDir().mkpath(QString::fromStdString(folders.videoPath));
        MainFrameOptions options;
        options.startWorkers = false;
        frame = std::make_unique<CMainFrame>(options);
        frame->SetCaptureFolderSource([this] { return folders; });
        frame->show();
    }
    std::string Folder(const char* name) const { return home.filePath(name).toStdString(); }
    std::uint32_t Add(const std::string& address) { return frame->refresh().AddManualEntry(HostOrder(address)); }
    void ChooseOtherFormat()
    {
        QComboBox* box = frame->formatBar()->Box(FormatBox::VideoFormat);
        box->setCurrentIndex(box->currentIndex() == 1 ? 0 : 1);
        emit frame->formatBar()->selectionChanged(FormatBox::VideoFormat);
    }
};

struct Ending {
    const char* name;
    bool cameraSilentFromStart = false;  // stopped before the recording starts: no picture comes
    std::function<void(Window&, std::uint32_t other, pid_t camera)> before;  // not timed
    std::function<void(Window&, std::uint32_t other)> act;                    // timed
};

const Ending kEndings[] = {
    {"stop", false, nullptr, [](Window& w, std::uint32_t) { w.frame->OnCmdMsg(CommandId::Stop); }},
    {"exit", false, nullptr, [](Window& w, std::uint32_t) { w.frame->OnCmdMsg(CommandId::Exit); }},
    {"format-change", false, nullptr, [](Window& w, std::uint32_t) { w.ChooseOtherFormat(); }},
    {"camera-change", false, nullptr, [](Window& w, std::uint32_t other) { w.frame->player().SelectDevice(other); }},
    {"removal", false, nullptr, [](Window& w, std::uint32_t) { w.frame->session().playback().StopAfterRemoval(); }},
    {"stop-camera-silent", false,
     [](Window&, std::uint32_t, pid_t camera) {
         ::kill(camera, SIGSTOP);
         Pump(1000);  // under the two seconds after which the stream counts as lost
     },
     [](Window& w, std::uint32_t) { w.frame->OnCmdMsg(CommandId::Stop); }},
    {"stop-capture-no-pict", true, nullptr,
     [](Window& w, std::uint32_t) { w.frame->OnCmdMsg(CommandId::StopCapture); }},
};

void Measure(const Ending& ending, bool record, int round, CamsimProcess& camera, CamsimProcess& other)
{
    Window window;
    const std::uint32_t first = window.Add(camera.Address());
    const std::uint32_t second = window.Add(other.Address());
    window.frame->player().SelectDevice(first);
    CVMR_Capture& capture = window.frame->session().capture();
    if (!PumpUntil([&] { return capture.FramesArrived() > 3; }, 10000)) {
        std::printf("%-20s %-6s %5d  no picture from the camera\n", ending.name, record ? "yes" : "no", round);
        return;
    }
    std::string path;
    if (ending.cameraSilentFromStart) {
        ::kill(camera.Pid(), SIGSTOP);
        Pump(300);  // frames on their way have arrived
    }
    if (record) {
        window.frame->OnCmdMsg(CommandId::StartCapture);
        PumpUntil([&] { return capture.IsRecording(); }, 5000);  // started on the session's worker
        path = capture.RecordingPath();
        if (!ending.cameraSilentFromStart) {
            PumpUntil([&] { return capture.NetworkRecordingHasBegun(); }, 5000);
            Pump(1500);
        }
    }
    if (ending.before)
        ending.before(window, second, camera.Pid());
    const auto start = Clock::now();
    ending.act(window, second);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // The window does not wait for the file: its end is done on the camera session's worker.
    if (record)
        PumpUntil([&] { return !capture.IsRecording() && (!QFile::exists(QString::fromStdString(path)) ||
                                                          ReadMatroskaFacts(path).Finished()); },
                  8000);
    const double doneMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ::kill(camera.Pid(), SIGCONT);
    std::printf("%-20s %-6s %5d %9.0f %9.0f", ending.name, record ? "yes" : "no", round, ms, record ? doneMs : ms);
    if (record && ending.cameraSilentFromStart)
        std::printf("  [status: %s]", qPrintable(window.frame->statusBar()->currentMessage()));
    if (record && !QFile::exists(QString::fromStdString(path))) {
        std::printf("   no file\n");
    } else if (record) {
        const MatroskaFacts facts = ReadMatroskaFacts(path);
        std::printf(" %9ju %6s %5s %8.2f %7d\n", facts.bytes, facts.segmentSizeKnown ? "known" : "unkn.",
                    facts.hasCues ? "yes" : "no", facts.durationSeconds, facts.blocks);
    } else {
        std::printf("\n");
    }
    std::fflush(stdout);
    window.frame.reset();
    Pump(100);
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    CamsimProcess camera({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    CamsimProcess other({"--header", "--rtsp-port", std::to_string(kRtspPort)});
    if (!camera.Ready() || !other.Ready()) {
        std::fprintf(stderr, "simulator: %s%s\n", camera.Errors().c_str(), other.Errors().c_str());
        return 1;
    }
    std::printf("%-20s %-6s %5s %9s %9s %9s %6s %5s %8s %7s\n", "ending", "rec", "round", "ms", "done-ms", "bytes",
                "segsz", "cues", "dur-s", "frames");
    const char* only = argc > 2 ? argv[2] : nullptr;
    for (const Ending& ending : kEndings)
        if (!only || std::string(only) == ending.name)
            for (int round = 1; round <= rounds; ++round)
                for (const bool record : {false, true})
                    Measure(ending, record, round, camera, other);
    return 0;
}
