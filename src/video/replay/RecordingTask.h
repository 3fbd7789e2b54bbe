#pragma once

#include "EmissivityCorrection.h"
#include "MeasurementRegion.h"
#include "RecordingExport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The long work on a whole recording that the window asks for (an export of frames, the regions'
// statistics over the file), run on a thread of its own so that the window never waits: it reads
// how far the work is and may cancel it at any time; the outcome is handed to `finished` on the
// task's thread once it ends (the window posts it to itself).
//
// Threading: made, polled, cancelled and deleted on one thread; deleting cancels and joins.
class RecordingTask {
public:
    struct Outcome {
        bool cancelled = false;
        std::string error;  // empty on success
        int done = 0;       // frames handled
    };
    // work(progress) runs on the task's thread; progress(done, total) returns false once cancelled.
    using Work = std::function<Outcome(const std::function<bool(int done, int total)>& progress)>;

    RecordingTask(Work work, std::function<void(const Outcome&)> finished);
    ~RecordingTask();
    RecordingTask(const RecordingTask&) = delete;
    RecordingTask& operator=(const RecordingTask&) = delete;

    void Cancel() { cancelled_.store(true); }
    int Done() const { return done_.load(); }
    int Total() const { return total_.load(); }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<int> done_{0};
    std::atomic<int> total_{0};
    std::jthread thread_;
};

// What an export of frames writes.
struct ExportRequest {
    std::string recording;
    std::string folder;
    ExportFormat format = ExportFormat::Tiff16;
    int first = 0;  // frame numbers, inclusive
    int last = 0;
    std::optional<EmissivityCorrection> correction;  // none: the recorded one
};

// Writes frames first..last of the recording into the folder (ExportFileName each, atomically).
RecordingTask::Outcome ExportRecordingFrames(const ExportRequest& request,
                                             const std::function<bool(int done, int total)>& progress);

// Each region's maximum and average on every frame of a recording, and the CSV of all its
// statistics (RegionSeries).
struct RegionStatistics {
    std::vector<std::string> labels;
    std::vector<double> timesS;  // each frame's time from the first, in seconds
    // [region][frame]: the value in kelvin (or counts for the plain signal); NaN: none.
    std::vector<std::vector<double>> maxima;
    std::vector<std::vector<double>> averages;
    bool kelvin = false;  // the values are temperatures (else counts)
    std::string csv;
};
RecordingTask::Outcome ReadRegionStatistics(const std::string& recording, const std::vector<MeasurementRegion>& regions,
                                            const std::optional<EmissivityCorrection>& correction,
                                            RegionStatistics& statistics,
                                            const std::function<bool(int done, int total)>& progress);
