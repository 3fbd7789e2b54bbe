#pragma once

#include "CVideoRenderer.h"
#include "RecordingReplay.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CChildView;
class QAction;
class QComboBox;
class QLabel;
class QMainWindow;
class QMessageBox;
class QSlider;
class QToolBar;
class ThermalView;

// What replaying needs from the rest of the window.
struct ReplayHooks {
    std::function<void()> leaveCamera;                       // live video stops, no camera is current
    std::function<void(bool enabled)> enableCameraCommands;  // off while a recording is shown
    std::function<void()> frameShown;                        // a new frame is in the view (pointer reading)
    std::function<void()> closed;                            // the recording is no longer shown
};

// The window's side of replaying a recording (File > Open Recording..., or a file given on the
// command line): the replay bar under the tool bars (play/pause, a frame back and on, the seek
// slider, the speed, the frame's number and time) and the RecordingReplay that shows the file's
// frames in the view through the camera's own thermal view, so that palettes, gain, span,
// pointer reading and measurements work on it as on a live camera. A file that cannot be read
// is said in a message box (not modal to the program: the window goes on answering).
//
// Threading: user-interface thread; what the replay tells from its own thread is posted here.
class ReplayControls : public QObject {
    Q_OBJECT
public:
    ReplayControls(QMainWindow& window, CChildView& view, std::shared_ptr<ThermalView> thermal, ReplayHooks hooks);
    ~ReplayControls() override;

    // Asks for a file and opens it.
    void OnOpenRecording();
    void Open(const QString& path);
    // The view recordings are shown in (the single view's, which follows the wall's focus); set
    // while no recording is shown.
    void SetView(CChildView& view) { view_ = &view; }
    // Back to no recording (the view shows nothing until a camera plays).
    void Close();
    bool IsOpen() const { return replay_ != nullptr; }
    QString Path() const { return path_; }

    RecordingReplay* Replay() const { return replay_.get(); }
    const ReplayOpened& Opened() const { return opened_; }
    const ReplayPosition& Position() const { return position_; }
    QToolBar* Bar() const { return bar_; }
    QSlider* Slider() const { return slider_; }
    QComboBox* SpeedBox() const { return speed_; }
    QLabel* TimeLabel() const { return time_; }
    QAction* PlayAction() const { return play_; }
    // The message box of the last file that could not be opened (null once closed).
    QMessageBox* Problem() const { return problem_; }

    // "12 / 300  00:01.234": the frame's number (from 1) of the frames, and its time.
    static QString PositionText(int index, int count, std::int64_t timeNs);

signals:
    void opened();
    void positionChanged(int index);

private:
    void BuildBar();
    void OnOpened(const ReplayOpened& opened, int generation);
    void OnShown(const ReplayPosition& position, int generation);

    QMainWindow& window_;
    CChildView* view_;
    std::shared_ptr<ThermalView> thermal_;
    ReplayHooks hooks_;
    std::unique_ptr<RecordingReplay> replay_;
    QString path_;
    ReplayOpened opened_;
    ReplayPosition position_;
    QToolBar* bar_ = nullptr;
    QAction* play_ = nullptr;
    QSlider* slider_ = nullptr;
    QComboBox* speed_ = nullptr;
    QLabel* time_ = nullptr;
    QPointer<QMessageBox> problem_;
    int generation_ = 0;  // of the replay shown: what an older one posted is dropped
};
