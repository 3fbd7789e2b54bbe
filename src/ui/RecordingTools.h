#pragma once

#include "RecordingTask.h"

#include <QObject>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDockWidget;
class QMainWindow;
class QTimer;
class RegionChart;
class ReplayControls;

// What the recording's tools read from the rest of the window.
struct RecordingToolHooks {
    std::function<std::vector<MeasurementRegion>()> regions;  // drawn on the picture
    std::function<EmissivityCorrection()> correction;         // the window's, as the picture reads
    std::function<bool()> fahrenheit;
};

// File > Export... and File > Region Statistics for the recording shown: the export dialog, then
// the frames written on a task's thread with a progress dialog that cancels it; and a dock with
// each region's maximum and average over the whole recording (RegionChart), read on a task's
// thread, with "Export Statistics as CSV...". Exports and statistics use the window's emissivity
// correction, so the numbers are the ones the picture reads.
//
// Threading: user-interface thread; the tasks' outcomes are posted here.
class RecordingTools : public QObject {
    Q_OBJECT
public:
    RecordingTools(QMainWindow& window, ReplayControls& replay, RecordingToolHooks hooks);
    ~RecordingTools() override;

    void OnExport();
    // Starts an export without the dialog (the dialog's choice).
    void StartExport(const ExportRequest& request);
    void OnRegionChart();
    // Reads the regions' statistics over the recording shown again.
    void UpdateChart();
    // Writes the statistics last read as CSV to path; empty on success, else why not.
    QString SaveStatistics(const QString& path) const;

    bool Busy() const { return task_ != nullptr; }
    QProgressDialog* Progress() const { return progress_; }
    QDockWidget* ChartDock() const { return dock_; }
    RegionChart* Chart() const { return chart_; }
    // The sentence of the last export's outcome.
    QString LastOutcome() const { return lastOutcome_; }
    QMessageBox* Problem() const { return problem_; }

signals:
    void exportEnded();
    void chartRead();

private:
    void BuildDock();
    void Start(RecordingTask::Work work, const QString& label, std::function<void(const RecordingTask::Outcome&)> done);
    void Finish(const RecordingTask::Outcome& outcome, const std::function<void(const RecordingTask::Outcome&)>& done);
    void Say(const QString& problem);

    QMainWindow& window_;
    ReplayControls& replay_;
    RecordingToolHooks hooks_;
    std::unique_ptr<RecordingTask> task_;
    QPointer<QProgressDialog> progress_;
    QTimer* poll_ = nullptr;
    QDockWidget* dock_ = nullptr;
    RegionChart* chart_ = nullptr;
    std::shared_ptr<RegionStatistics> reading_;  // filled by the statistics task
    QString lastOutcome_;
    QPointer<QMessageBox> problem_;
};
