/*
 * Runs the slow jobs on the open recording, exporting frames and reading region statistics, away
 * from the user-interface thread. Both jobs go through Start, which makes the progress dialog and
 * the task, and both come back through Finish, which frees the task and then calls the job's own
 * completion step. task_ is the state they share: while it is set the tools count as busy, and a
 * timer reads its counters for the dialog. What a job needs from the window is copied before it
 * starts, so the work itself touches no widget.
 */
#include "RecordingTools.h"

#include "AtomicFile.h"
#include "ExportDialog.h"
#include "RegionChart.h"
#include "ReplayControls.h"
#include "UiLog.h"

#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

RecordingTools::RecordingTools(QMainWindow& window, ReplayControls& replay, RecordingToolHooks hooks)
    : QObject(&window), window_(window), replay_(replay), hooks_(std::move(hooks))
{
    poll_ = new QTimer(this);
    poll_->setInterval(100);
    connect(poll_, &QTimer::timeout, this, [this] {
        if (task_ && progress_) {
            // A total of 0 would make the range 0 to 0, which Qt draws as a busy indicator, so the
            // maximum is held at 1 or more.
            progress_->setMaximum(std::max(1, task_->Total()));
            // On a modal dialog setValue can process pending events, so Finish may run inside this
            // call and free task_. Nothing after it may rely on task_ or progress_.
            progress_->setValue(task_->Done());
        }
    });
    BuildDock();
    // A recording closed or another opened: the chart was of another file.
    connect(&replay_, &ReplayControls::opened, this, [this] {
        // A hidden dock starts no read when a recording opens; OnRegionChart reads afresh when it
        // shows the dock.
        if (dock_->isVisible())
            UpdateChart();
    });
}

RecordingTools::~RecordingTools()
{
    // Joining here, while the other members still exist, matters because the task's callback uses
    // this object. An outcome already posted is dropped by Qt together with its receiver.
    task_.reset();  // cancels and joins
}

void RecordingTools::BuildDock()
{
    dock_ = new QDockWidget(QStringLiteral("Region Statistics"), &window_);
    // QMainWindow identifies docks by object name when it saves and restores its layout, so the
    // name has to stay stable.
    dock_->setObjectName(QStringLiteral("regionChartDock"));
    auto* body = new QWidget(dock_);
    auto* layout = new QVBoxLayout(body);
    chart_ = new RegionChart(body);
    layout->addWidget(chart_, 1);
    auto* buttons = new QHBoxLayout;
    auto* update = new QPushButton(QStringLiteral("Update"), body);
    update->setObjectName(QStringLiteral("chartUpdate"));
    auto* save = new QPushButton(QStringLiteral("Export Statistics as CSV..."), body);
    save->setObjectName(QStringLiteral("chartSave"));
    buttons->addWidget(update);
    buttons->addStretch(1);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    dock_->setWidget(body);
    window_.addDockWidget(Qt::BottomDockWidgetArea, dock_);
    dock_->hide();
    connect(update, &QPushButton::clicked, this, &RecordingTools::UpdateChart);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(
            &window_, QStringLiteral("Export Statistics as CSV"),
            QFileInfo(replay_.Path()).completeBaseName() + QStringLiteral("-regions.csv"),
            QStringLiteral("CSV (*.csv)"));
        if (path.isEmpty())
            return;
        const QString problem = SaveStatistics(path);
        if (problem.isEmpty())
            window_.statusBar()->showMessage(QStringLiteral("Region statistics saved as %1").arg(path));
        else
            Say(problem);
    });
}

// Returns at once, since open() does not wait for an answer. The box deletes itself when closed,
// and problem_, a QPointer, then becomes null by itself.
void RecordingTools::Say(const QString& problem)
{
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Recording"), problem, QMessageBox::Ok, &window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    problem_ = box;
    box->open();
}

void RecordingTools::OnExport()
{
    if (!replay_.IsOpen() || replay_.Opened().frameCount == 0) {
        window_.statusBar()->showMessage(QStringLiteral("Export: open a recording first (File > Open Recording...)"));
        return;
    }
    if (Busy())
        return;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    auto* dialog = new ExportDialog(&window_, replay_.Opened().frameTimes, folder);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Deletion on close is deferred to the event loop, so the dialog's choices can still be read
    // in this handler.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        ExportRequest request;
        request.recording = replay_.Path().toStdString();
        request.folder = dialog->Folder().toStdString();
        request.format = dialog->Format();
        std::tie(request.first, request.last) = dialog->Frames();
        StartExport(request);
    });
    dialog->open();
}

void RecordingTools::StartExport(const ExportRequest& given)
{
    // The copy lets the window's correction replace the caller's; without the hook the caller's
    // stands. The worker gets its own copy too, so a correction changed during the export does not
    // affect it.
    ExportRequest request = given;
    if (hooks_.correction)
        request.correction = hooks_.correction();
    const QString folder = QString::fromStdString(request.folder);
    Start([request](const auto& progress) { return ExportRecordingFrames(request, progress); },
          QStringLiteral("Exporting frames %1 to %2...").arg(request.first).arg(request.last),
          [this, folder](const RecordingTask::Outcome& outcome) {
              // Cancelling is tested before the error, so a cancelled export gives its frame count
              // in the status bar and opens no warning box.
              if (outcome.cancelled)
                  lastOutcome_ = QStringLiteral("Export cancelled after %1 frames").arg(outcome.done);
              else if (!outcome.error.empty())
                  lastOutcome_ = QStringLiteral("Export failed: %1").arg(QString::fromStdString(outcome.error));
              else
                  lastOutcome_ = QStringLiteral("Exported %1 frames to %2").arg(outcome.done).arg(folder);
              window_.statusBar()->showMessage(lastOutcome_);
              if (!outcome.cancelled && !outcome.error.empty())
                  Say(lastOutcome_);
              // Emitted last, so that a receiver already finds the new sentence in LastOutcome().
              emit exportEnded();
          });
}

void RecordingTools::OnRegionChart()
{
    dock_->show();
    dock_->raise();
    UpdateChart();
}

// Each precondition that is not met leaves a note in the chart telling the operator what to do,
// except a running task, which makes the call return with the chart as it was.
void RecordingTools::UpdateChart()
{
    if (!replay_.IsOpen()) {
        chart_->SetNote(QStringLiteral("Open a recording (File > Open Recording...) to plot its regions."));
        return;
    }
    const std::vector<MeasurementRegion> regions = hooks_.regions ? hooks_.regions() : std::vector<MeasurementRegion>{};
    if (regions.empty()) {
        chart_->SetNote(QStringLiteral("Draw regions on the picture (View > Measure), then Update."));
        return;
    }
    if (Busy())
        return;
    chart_->SetNote(QStringLiteral("Reading the recording..."));
    // Shared by the work, which fills it, and the completion step, which moves it into the chart.
    // They need no lock, because Finish destroys the task before the completion step runs. After a
    // cancel or an error the partly filled result is dropped.
    auto statistics = std::make_shared<RegionStatistics>();
    const std::string path = replay_.Path().toStdString();
    const std::optional<EmissivityCorrection> correction =
        hooks_.correction ? std::optional(hooks_.correction()) : std::nullopt;
    Start([path, regions, correction, statistics](const auto& progress) {
              return ReadRegionStatistics(path, regions, correction, *statistics, progress);
          },
          QStringLiteral("Reading the regions over the recording..."),
          [this, statistics](const RecordingTask::Outcome& outcome) {
              if (outcome.cancelled) {
                  chart_->SetNote(QStringLiteral("Cancelled."));
              } else if (!outcome.error.empty()) {
                  chart_->SetNote(QString::fromStdString(outcome.error));
              } else {
                  // The unit is asked for when the read ends, whereas the correction was fixed
                  // when it began.
                  chart_->SetStatistics(std::move(*statistics), hooks_.fahrenheit && hooks_.fahrenheit());
              }
              emit chartRead();
          });
}

QString RecordingTools::SaveStatistics(const QString& path) const
{
    const std::string& csv = chart_->Statistics().csv;
    if (csv.empty())
        return QStringLiteral("There are no statistics to save yet.");
    const std::string problem = WriteFileAtomically(path.toStdString(), std::vector<std::uint8_t>(csv.begin(), csv.end()));
    // Both texts go into one arg call, so a path that itself contains %2 is not taken for a
    // placeholder.
    return problem.empty() ? QString() : QStringLiteral("%1 not saved: %2").arg(path, QString::fromStdString(problem));
}

void RecordingTools::Start(RecordingTask::Work work, const QString& label,
                           std::function<void(const RecordingTask::Outcome&)> done)
{
    // The range 0 to 1 is provisional; the first tick of poll_ puts in the task's real total.
    progress_ = new QProgressDialog(label, QStringLiteral("Cancel"), 0, 1, &window_);
    progress_->setObjectName(QStringLiteral("recordingProgress"));
    progress_->setAttribute(Qt::WA_DeleteOnClose);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(300);
    // Otherwise the dialog would reset and hide itself on reaching its maximum, before Finish has
    // handled the outcome.
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
    progress_->setValue(0);
    connect(progress_, &QProgressDialog::canceled, this, [this] {
        if (task_)
            task_->Cancel();
    });
    task_ = std::make_unique<RecordingTask>(std::move(work), [this, done](const RecordingTask::Outcome& outcome) {
        // The callback only posts, so Finish runs from the event loop after Start has returned.
        // Even a task that ends immediately therefore finds task_ set and poll_ running.
        QMetaObject::invokeMethod(this, [this, outcome, done] { Finish(outcome, done); }, Qt::QueuedConnection);
    });
    poll_->start();
}

void RecordingTools::Finish(const RecordingTask::Outcome& outcome,
                            const std::function<void(const RecordingTask::Outcome&)>& done)
{
    poll_->stop();
    // Must precede the close below: closing a QProgressDialog emits canceled, and the handler made
    // in Start then finds no task to cancel.
    task_.reset();  // its thread has ended (it posted this last)
    if (progress_)
        progress_->close();
    qCInfo(lcUi) << "recording task ended:" << outcome.done << "frames, cancelled" << outcome.cancelled << "error"
                 << QString::fromStdString(outcome.error);
    // Called with task_ already empty, so Busy() is false when exportEnded or chartRead goes out
    // and a receiver can start the next job.
    done(outcome);
}
