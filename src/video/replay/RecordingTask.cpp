/*
 * Runs a long job on its own thread, and holds two such jobs: writing frames out as files and
 * collecting region values. The progress callback works both ways: it stores how far the job is
 * for whoever polls, and its answer turns false after Cancel. The jobs hand that false on to the
 * reader, so a cancel takes effect between frames. Problems come back as a sentence in the
 * outcome, beside the number of frames finished.
 */
#include "RecordingTask.h"

#include "RegionSeries.h"

#include <cmath>
#include <filesystem>

RecordingTask::RecordingTask(Work work, std::function<void(const Outcome&)> finished)
{
    // work and finished are moved into the thread's own callable, so they last as long as it runs.
    thread_ = std::jthread([this, work = std::move(work), finished = std::move(finished)] {
        const Outcome outcome = work([this](int done, int total) {
            // Two separate stores: a poller can briefly see the new done beside the old total.
            done_.store(done);
            total_.store(total);
            return !cancelled_.load();
        });
        // Called after a cancel as well, and possibly while the destructor waits in its join, so
        // whatever it captures must outlive the task.
        if (finished)
            finished(outcome);
    });
}

RecordingTask::~RecordingTask()
{
    // The thread's callable takes no stop token, so only this flag can end the work early. The
    // join follows when thread_ is destroyed, and lasts until the work next asks for progress and
    // returns.
    Cancel();
}

RecordingTask::Outcome ExportRecordingFrames(const ExportRequest& request,
                                             const std::function<bool(int done, int total)>& progress)
{
    RecordingTask::Outcome outcome;
    RecordingReader::Opened opened = RecordingReader::Open(request.recording);
    if (!opened.reader) {
        outcome.error = opened.message;
        return outcome;
    }
    RecordingReader& reader = *opened.reader;
    // The range is cut to the file: 10 to 500 of 100 frames becomes 10 to 99, 90 in total. A range
    // wholly past the end, such as 200 to 300, leaves first above last and is refused.
    const int last = std::min(request.last, reader.FrameCount() - 1);
    const int first = std::max(0, request.first);
    if (first > last) {
        outcome.error = "No frames in the range asked for (the recording has " + std::to_string(reader.FrameCount()) +
                        " frames).";
        return outcome;
    }
    std::error_code ignored;
    // The error_code overload does not throw; a folder that cannot be examined counts as not
    // there.
    if (!std::filesystem::is_directory(request.folder, ignored)) {
        outcome.error = "The folder " + request.folder + " is not there.";
        return outcome;
    }
    const int total = last - first + 1;
    const bool read = reader.ReadInOrder(first, last, [&](const RecordedFrame& frame) {
        // Asked before the frame is written, so a cancel leaves no further file behind. The number
        // passed is that of the frames before this one, 0 for the first.
        if (!progress(frame.index - first, total)) {
            outcome.cancelled = true;
            return false;
        }
        const std::string path =
            (std::filesystem::path(request.folder) / ExportFileName(frame.index, request.format)).string();
        if (std::string reason = ExportFrame(frame, request.format, ExportCorrection(frame, request.correction), path);
            !reason.empty()) {
            outcome.error = path + ": " + reason;
            return false;
        }
        ++outcome.done;
        return true;
    });
    // What remains once a cancel and a failed write are ruled out is a frame the reader could not
    // give. Frames come in order, so with first 10 and 5 done it is frame 15.
    if (!read && !outcome.cancelled && outcome.error.empty())
        outcome.error = "Frame " + std::to_string(first + outcome.done) + " of " + request.recording + " cannot be read.";
    // The calls above reach total - 1 at most; this one completes the count. Its answer is
    // ignored, as all files are written.
    if (read)
        progress(total, total);
    return outcome;
}

RecordingTask::Outcome ReadRegionStatistics(const std::string& recording, const std::vector<MeasurementRegion>& regions,
                                            const std::optional<EmissivityCorrection>& correction,
                                            RegionStatistics& statistics,
                                            const std::function<bool(int done, int total)>& progress)
{
    RecordingTask::Outcome outcome;
    RecordingReader::Opened opened = RecordingReader::Open(recording);
    if (!opened.reader) {
        outcome.error = opened.message;
        return outcome;
    }
    RecordingReader& reader = *opened.reader;
    const int total = reader.FrameCount();
    // Cleared only once the recording is open: after a failed opening the caller's statistics are
    // untouched.
    statistics = {};
    for (const MeasurementRegion& region : regions)
        statistics.labels.push_back(region.label);
    statistics.maxima.resize(regions.size());
    statistics.averages.resize(regions.size());
    statistics.csv = RegionSeriesHeader();
    const auto value = [](const ReadingValue& read) { return read ? *read : std::nan(""); };
    const bool read = ReadRegionSeries(
        reader, 0, total - 1, regions, correction,
        [&](const RecordedFrame& frame, const std::vector<RegionReading>& readings) {
            if (!progress(frame.index, total))
                return false;
            statistics.timesS.push_back(static_cast<double>(frame.timeNs) / 1e9);
            statistics.kelvin = frame.Scale() != TemperatureScale::Signal;
            for (std::size_t i = 0; i < readings.size() && i < regions.size(); ++i) {
                // NaN fills the place of a missing value, so each region's list stays as long as
                // timesS and shares its index.
                statistics.maxima[i].push_back(readings[i].inFrame ? value(readings[i].maximum) : std::nan(""));
                statistics.averages[i].push_back(readings[i].inFrame ? value(readings[i].average) : std::nan(""));
            }
            statistics.csv += RegionSeriesLines(frame, readings);
            ++outcome.done;
            return true;
        });
    if (!read) {
        // A false result means a cancel or an unreadable frame. Cancelling is never undone in
        // RecordingTask, so asking once more tells them apart; a cancel that arrives just after a
        // failed read also counts as cancelled.
        if (!progress(outcome.done, total))
            outcome.cancelled = true;
        else
            outcome.error = "Frame " + std::to_string(outcome.done) + " of " + recording + " cannot be read.";
    } else {
        progress(total, total);
    }
    return outcome;
}
