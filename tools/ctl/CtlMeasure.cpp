// vexo-ctl measure: spots, boxes and lines read on every frame of a camera's IR raw stream, by
// the same computation as the window's measurement regions.
#include "CtlCommand.h"
#include "CtlMeasureArguments.h"
#include "CtlMeasureOutput.h"
#include "CtlVideoSession.h"

#include <csignal>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace {

// A signal handler may portably write only this kind of variable, so the handler sets the flag and
// printWaiting polls it.
volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int)
{
    interrupted = 1;
}

// Frames measured on the streaming thread, waiting to be printed on the program's thread.
// Threading: Push from the streaming thread, TakeAll from the program's; one mutex.
class MeasuredQueue {
public:
    void Push(MeasuredFrame frame)
    {
        std::lock_guard lock(mutex_);
        frames_.push_back(std::move(frame));
    }
    std::deque<MeasuredFrame> TakeAll()
    {
        std::lock_guard lock(mutex_);
        // Takes the whole queue in one step, so the lock is not held during printing and slow
        // output does not hold up the streaming thread.
        return std::exchange(frames_, {});
    }

private:
    std::mutex mutex_;
    std::deque<MeasuredFrame> frames_;
};

}  // namespace

int RunMeasure(const std::vector<std::string>& words)
{
    CtlVideoSession::Options options;
    std::string error;
    const auto rest = TakeVideoOptions(words, options, error);
    // Both parsers report through the same error text; the second runs only when the first
    // succeeded, so the message belongs to the step that failed.
    const auto arguments = rest ? ParseMeasureArguments(*rest, error) : std::nullopt;
    if (arguments && arguments->help)
        return PrintCommandUsage("measure", stdout, 0);
    if (!arguments) {
        std::fprintf(stderr, "vexo-ctl: measure: %s\n", error.c_str());
        return PrintCommandUsage("measure", stderr, kCtlUsageError);
    }
    options.address = arguments->address;
    if (options.format.empty()) {
        options.format = "IR raw";
        options.formatIsPrefix = true;
    }
    // Read once before the stream starts; every frame of the run is then measured and printed with
    // this scale.
    const TemperatureScale scale = CameraTemperatureScale(options.address);
    if (scale == TemperatureScale::Signal && arguments->correctionGiven)
        std::fprintf(stderr, "vexo-ctl: %s: the camera's temperature table is off: signal counts carry no "
                             "temperature, --emissivity and --reflected do not apply\n", options.address.c_str());

    // Both outlive the session, whose streaming thread fills them.
    MeasuredQueue measured;
    // Touched only by the annotator on the streaming thread, so it needs no lock. Locals are
    // destroyed in reverse order, which is why this and the queue are declared before the session.
    std::uint64_t framesSeen = 0;
    CtlVideoSession session(options.rtspPort);
    ThermalView& thermal = session.capture().Thermal();
    // Each 16-bit frame, measured on the streaming thread as the window measures the frame it shows.
    thermal.SetAnnotator([&](std::uint8_t*, int, int, int, const ThermalView::Annotation&) {
        const RawFrame frame = thermal.NewestFrame();
        // An empty frame is skipped before the counter moves, so frame numbers have no gap from
        // it.
        if (frame.IsEmpty())
            return;
        MeasuredFrame result{QDateTime::currentDateTime(), ++framesSeen, {}};
        // Built from a pointer into the frame's counts, so the frame must stay in scope while
        // regions are read.
        const CountPlane plane = PackedPlane(frame.counts.data(), frame.width, frame.height);
        for (const MeasurementRegion& region : arguments->regions)
            result.readings.push_back(ReadRegion(plane, region, scale, arguments->correction));
        measured.Push(std::move(result));
    });
    if (!session.PlayUntilFirstPicture(options))
        return kCtlLocalFailure;

    // Installed only once pictures arrive; during the connection attempt this command does not
    // catch an interrupt.
    std::signal(SIGINT, &OnInterrupt);
    std::signal(SIGTERM, &OnInterrupt);
    std::uint64_t printed = 0;
    // Prints what is queued and tells whether the run is finished, either by an interrupt or
    // because the requested number of frames is out.
    const auto printWaiting = [&] {
        for (const MeasuredFrame& frame : measured.TakeAll()) {
            // TakeAll has already emptied the queue, so frames beyond the limit are dropped: with
            // --frames 5 and 8 waiting, 5 are printed and 3 discarded.
            if (arguments->frames > 0 && printed >= static_cast<std::uint64_t>(arguments->frames))
                break;
            const std::string text = arguments->json ? MeasureJsonLine(frame, scale, arguments->correction)
                                                     : MeasureText(frame, scale);
            std::fputs(text.c_str(), stdout);
            ++printed;
        }
        // Lets a script reading through a pipe see the lines at once instead of when the buffer
        // fills.
        std::fflush(stdout);
        return interrupted != 0 || (arguments->frames > 0 && printed >= static_cast<std::uint64_t>(arguments->frames));
    };
    // Without --seconds the wait still needs a bound; 365 days stand for no limit.
    const auto limit = arguments->seconds > 0 ? std::chrono::milliseconds(std::chrono::seconds(arguments->seconds))
                                              : std::chrono::milliseconds(std::chrono::hours(24 * 365));
    const bool done = session.WaitUntil(printWaiting, limit);
    session.capture().TearDown();
    // Prints frames queued since the last poll. The count is shared with the earlier calls, so
    // --frames still holds.
    printWaiting();
    // Running out of --seconds also leaves done false, but is a normal end; only a stream that
    // ended by itself is a failure.
    if (!done && session.Ended()) {
        std::fprintf(stderr, "vexo-ctl: %s: the stream ended (%s)\n", options.address.c_str(),
                     session.EndReason().c_str());
        return kCtlLocalFailure;
    }
    return 0;
}
