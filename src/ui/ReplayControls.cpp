/*
 * Plays one recording in the camera's view and keeps a toolbar in step with it. Open closes any
 * earlier replay, takes the view from the camera and gives it the new replay's sink; the replay
 * then reports through two callbacks that are posted to OnOpened and OnShown. Each posted report
 * carries the generation it was made for, and Open and Close advance that number so that late
 * reports of a replaced recording are ignored. The toolbar sends its commands straight to the
 * replay, but its button, slider and label follow the positions reported back.
 */
#include "ReplayControls.h"

#include "CChildView.h"
#include "ThermalView.h"
#include "UiLog.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>

namespace {

constexpr double kSpeeds[] = {0.25, 0.5, 1.0, 2.0, 4.0};
// An index into kSpeeds, not a speed: entry 2 is 1.0. It has to move along if speeds are added
// before it.
constexpr int kNormalSpeed = 2;

}  // namespace

ReplayControls::ReplayControls(QMainWindow& window, CChildView& view, std::shared_ptr<ThermalView> thermal,
                               ReplayHooks hooks)
    : QObject(&window), window_(window), view_(&view), thermal_(std::move(thermal)), hooks_(std::move(hooks))
{
    BuildBar();
}

// Releases the view and the replay as Close does, but calls none of the hooks.
ReplayControls::~ReplayControls()
{
    // The sink must leave the view before the replay stops its graph.
    if (replay_)
        view_->SetVideoSink(nullptr);
    replay_.reset();
}

void ReplayControls::BuildBar()
{
    bar_ = new QToolBar(QStringLiteral("Replay"), &window_);
    bar_->setObjectName(QStringLiteral("replayBar"));
    QStyle* style = window_.style();
    QAction* back = bar_->addAction(style->standardIcon(QStyle::SP_MediaSeekBackward), QStringLiteral("Frame Back"));
    back->setObjectName(QStringLiteral("replayBack"));
    back->setShortcut(QKeySequence(Qt::Key_Comma));
    connect(back, &QAction::triggered, this, [this] {
        if (replay_)
            replay_->Step(-1);
    });
    play_ = bar_->addAction(style->standardIcon(QStyle::SP_MediaPause), QStringLiteral("Pause"));
    play_->setObjectName(QStringLiteral("replayPlay"));
    connect(play_, &QAction::triggered, this, [this] {
        if (!replay_)
            return;
        // The choice rests on the last position reported, the same value that sets the button's
        // text in OnShown.
        if (position_.playing)
            replay_->Pause();
        else
            replay_->Play();
    });
    QAction* on = bar_->addAction(style->standardIcon(QStyle::SP_MediaSeekForward), QStringLiteral("Frame On"));
    on->setObjectName(QStringLiteral("replayOn"));
    on->setShortcut(QKeySequence(Qt::Key_Period));
    connect(on, &QAction::triggered, this, [this] {
        if (replay_)
            replay_->Step(1);
    });
    slider_ = new QSlider(Qt::Horizontal, bar_);
    slider_->setObjectName(QStringLiteral("replaySlider"));
    slider_->setMinimumWidth(200);
    bar_->addWidget(slider_);
    // A drag shows the frame under the handle as it moves; a click on the groove jumps there.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        // A value equal to the frame already shown asks for no seek: with frame 41 shown, moving
        // to 50 seeks and 41 does not.
        if (replay_ && value != position_.index)
            replay_->Seek(value);
    });
    speed_ = new QComboBox(bar_);
    speed_->setObjectName(QStringLiteral("replaySpeed"));
    for (double speed : kSpeeds)
        speed_->addItem(QStringLiteral("%1x").arg(speed), speed);
    speed_->setCurrentIndex(kNormalSpeed);
    bar_->addWidget(speed_);
    connect(speed_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (replay_ && index >= 0)
            replay_->SetSpeed(speed_->itemData(index).toDouble());
    });
    time_ = new QLabel(bar_);
    time_->setObjectName(QStringLiteral("replayTime"));
    time_->setTextFormat(Qt::PlainText);
    // Room for a text longer than PositionText gives for five-digit frame numbers, so the label
    // need not widen as the numbers grow.
    time_->setMinimumWidth(time_->fontMetrics().horizontalAdvance(QStringLiteral("00000 / 00000  00:00:00.000")));
    bar_->addWidget(time_);
    // The break puts the replay bar on a row of its own.
    window_.addToolBarBreak(Qt::TopToolBarArea);
    window_.addToolBar(Qt::TopToolBarArea, bar_);
    bar_->hide();
}

void ReplayControls::OnOpenRecording()
{
    const QString path = QFileDialog::getOpenFileName(&window_, QStringLiteral("Open Recording"), QString(),
                                                      QStringLiteral("Recordings (*.mkv);;All files (*)"));
    if (!path.isEmpty())
        Open(path);
}

void ReplayControls::Open(const QString& path)
{
    // Closing first takes the old sink off the view before a new one is set. It also runs the
    // closed hook, even when one recording directly replaces another.
    Close();
    if (hooks_.leaveCamera)
        hooks_.leaveCamera();
    path_ = path;
    opened_ = {};
    position_ = {};
    const int generation = ++generation_;
    RecordingReplay::Listener listener;
    listener.opened = [this, generation](const ReplayOpened& opened) {
        // Queued so that the report is handled later on this object's thread. OnOpened may destroy
        // the replay, which must not happen inside the replay's own callback.
        QMetaObject::invokeMethod(this, [this, opened, generation] { OnOpened(opened, generation); },
                                  Qt::QueuedConnection);
    };
    listener.shown = [this, generation](const ReplayPosition& position) {
        QMetaObject::invokeMethod(this, [this, position, generation] { OnShown(position, generation); },
                                  Qt::QueuedConnection);
    };
    thermal_->Restart();
    replay_ = std::make_unique<RecordingReplay>(path.toStdString(), thermal_, std::move(listener));
    // The box keeps its choice between recordings, so a new one starts at the speed last selected.
    replay_->SetSpeed(speed_->currentData().toDouble());
    view_->SetVideoSink(replay_->Sink());
    if (hooks_.enableCameraCommands)
        hooks_.enableCameraCommands(false);
    time_->clear();
    bar_->show();
    window_.statusBar()->showMessage(QStringLiteral("Opening %1").arg(path));
    qCInfo(lcUi).noquote() << "opening recording" << path;
}

// Does nothing when no recording is open, so the hooks run once for each replay closed. They come
// last and find the replay gone and the path cleared.
void ReplayControls::Close()
{
    if (!replay_)
        return;
    ++generation_;
    view_->SetVideoSink(nullptr);
    replay_.reset();
    path_.clear();
    bar_->hide();
    if (hooks_.enableCameraCommands)
        hooks_.enableCameraCommands(true);
    if (hooks_.closed)
        hooks_.closed();
}

void ReplayControls::OnOpened(const ReplayOpened& opened, int generation)
{
    if (generation != generation_)
        return;
    opened_ = opened;
    if (opened.problem != RecordingProblem::None) {
        qCWarning(lcUi).noquote() << "recording not opened:" << QString::fromStdString(opened.message);
        // Close clears path_, so the path is kept for the message below.
        const QString path = path_;
        Close();
        auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Open Recording"),
                                    QString::fromStdString(opened.message), QMessageBox::Ok, &window_);
        box->setObjectName(QStringLiteral("recordingProblem"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        problem_ = box;
        box->open();
        window_.statusBar()->showMessage(QStringLiteral("Recording not opened: %1").arg(path));
        return;
    }
    // Narrowing the range can clamp the old value and emit valueChanged. A slider left at 500
    // would jump to 99 for a recording of 100 frames and seek there unasked.
    slider_->blockSignals(true);
    // Frames count from 0, so 100 frames give 0 to 99; an empty recording gives 0 to 0 instead of
    // a negative end.
    slider_->setRange(0, std::max(0, opened.frameCount - 1));
    slider_->blockSignals(false);
    QString said = QStringLiteral("Recording %1: %2 frames").arg(QFileInfo(path_).fileName()).arg(opened.frameCount);
    if (!opened.readToTheEnd)
        said += QStringLiteral(", cut short (opened up to its last whole frame)");
    if (!opened.hasFacts)
        said += QStringLiteral(", without temperature facts (signal counts only)");
    window_.statusBar()->showMessage(said);
    // The parameter hides the signal of the same name, hence this->. It goes out only on success,
    // after opened_ and the slider's range are set, as RecordingTools reads the recording from
    // here when its chart is visible.
    emit this->opened();
}

void ReplayControls::OnShown(const ReplayPosition& position, int generation)
{
    if (generation != generation_)
        return;
    position_ = position;
    // During a drag the handle belongs to the mouse; a report of an earlier frame would pull it
    // back. The label below still follows.
    if (!slider_->isSliderDown()) {
        // Moving the slider to a reported frame is not an operator's request, so it must not come
        // back as a seek.
        slider_->blockSignals(true);
        slider_->setValue(position.index);
        slider_->blockSignals(false);
    }
    time_->setText(PositionText(position.index, opened_.frameCount, position.timeNs));
    QStyle* style = window_.style();
    play_->setText(position.playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    play_->setIcon(style->standardIcon(position.playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    if (hooks_.frameShown)
        hooks_.frameShown();
    emit positionChanged(position.index);
}

// Index 41 of 100 at 83456000000 ns gives 83456 ms and reads "42 / 100  01:23.456": the index is
// shown counting from 1.
QString ReplayControls::PositionText(int index, int count, std::int64_t timeNs)
{
    // Parts of a millisecond are cut off and negative times show as zero. Minutes do not roll over
    // into hours, so one hour reads 60:00.000.
    const std::int64_t ms = std::max<std::int64_t>(0, timeNs / 1000000);
    const QString time = QStringLiteral("%1:%2.%3")
                             .arg(ms / 60000, 2, 10, QLatin1Char('0'))
                             .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
                             .arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return QStringLiteral("%1 / %2  %3").arg(index + 1).arg(count).arg(time);
}
