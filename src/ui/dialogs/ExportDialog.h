#pragma once

#include "RecordingTask.h"

#include <QDialog>

#include <cstdint>
#include <vector>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

// File > Export...: which frames of the recording shown (by number or by time), where and in
// which format. The frames' times decide the frames of a time range.
//
// Threading: user-interface thread.
class ExportDialog : public QDialog {
    Q_OBJECT
public:
    ExportDialog(QWidget* parent, const std::vector<std::int64_t>& frameTimes, const QString& folder);

    // The frames first..last the choice names (by time: the frames at or just before each end).
    std::pair<int, int> Frames() const;
    ExportFormat Format() const;
    QString Folder() const;

    QRadioButton* ByTime() const { return byTime_; }
    QSpinBox* FirstFrame() const { return firstFrame_; }
    QSpinBox* LastFrame() const { return lastFrame_; }
    QDoubleSpinBox* FirstSecond() const { return firstSecond_; }
    QDoubleSpinBox* LastSecond() const { return lastSecond_; }
    QComboBox* FormatBox() const { return format_; }
    QLineEdit* FolderEdit() const { return folder_; }

private:
    int FrameAt(double seconds) const;

    std::vector<std::int64_t> times_;
    QRadioButton* byFrames_ = nullptr;
    QRadioButton* byTime_ = nullptr;
    QSpinBox* firstFrame_ = nullptr;
    QSpinBox* lastFrame_ = nullptr;
    QDoubleSpinBox* firstSecond_ = nullptr;
    QDoubleSpinBox* lastSecond_ = nullptr;
    QComboBox* format_ = nullptr;
    QLineEdit* folder_ = nullptr;
};
