/*
 * Lets the user choose which frames of a recording to export, in which format and to which folder.
 * The constructor derives the limits of the input boxes from the frame times; Frames later puts
 * the two ends in order and turns seconds into frame indices. The times are nanoseconds and must
 * ascend, since the last one sets the upper limit in seconds and FrameAt does a binary search on
 * them.
 */
#include "ExportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>

namespace {

// The format travels as the combo box item's data, so the entries may be reordered without a
// change to Format.
struct FormatChoice {
    const char* text;
    ExportFormat format;
};
constexpr FormatChoice kFormats[] = {
    {"16-bit TIFF (counts, with the temperature scale)", ExportFormat::Tiff16},
    {"Float TIFF (degrees Celsius)", ExportFormat::TiffFloat},
    {"CSV (a temperature matrix per frame)", ExportFormat::Csv},
    {"16-bit PNG (counts)", ExportFormat::Png16},
};

}  // namespace

ExportDialog::ExportDialog(QWidget* parent, const std::vector<std::int64_t>& frameTimes, const QString& folder)
    : QDialog(parent), times_(frameTimes)
{
    setWindowTitle(QStringLiteral("Export"));
    setObjectName(QStringLiteral("exportDialog"));
    // Indices start at 0, so 500 frames give 0 to 499; with no frames the boxes hold just 0.
    const int last = std::max(0, static_cast<int>(times_.size()) - 1);
    const double seconds = times_.empty() ? 0.0 : static_cast<double>(times_.back()) / 1e9;

    byFrames_ = new QRadioButton(QStringLiteral("Frames"), this);
    byFrames_->setChecked(true);
    firstFrame_ = new QSpinBox(this);
    lastFrame_ = new QSpinBox(this);
    for (QSpinBox* box : {firstFrame_, lastFrame_})
        box->setRange(0, last);
    // Must follow setRange: a new spin box ends at 99 and would clamp a larger index.
    lastFrame_->setValue(last);
    auto* frames = new QHBoxLayout;
    frames->addWidget(byFrames_);
    frames->addWidget(firstFrame_);
    frames->addWidget(lastFrame_);

    // Both radio buttons have the dialog as parent, which makes them exclude each other although
    // they sit in different layouts.
    byTime_ = new QRadioButton(QStringLiteral("Time (s)"), this);
    firstSecond_ = new QDoubleSpinBox(this);
    lastSecond_ = new QDoubleSpinBox(this);
    for (QDoubleSpinBox* box : {firstSecond_, lastSecond_}) {
        box->setDecimals(3);
        box->setRange(0, seconds);
    }
    lastSecond_->setValue(seconds);
    auto* time = new QHBoxLayout;
    time->addWidget(byTime_);
    time->addWidget(firstSecond_);
    time->addWidget(lastSecond_);

    format_ = new QComboBox(this);
    for (const FormatChoice& choice : kFormats)
        format_->addItem(QString::fromUtf8(choice.text), static_cast<int>(choice.format));

    folder_ = new QLineEdit(folder, this);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Export to"), folder_->text());
        // A cancelled folder dialog returns an empty string; the earlier folder then stays.
        if (!chosen.isEmpty())
            folder_->setText(chosen);
    });
    auto* where = new QHBoxLayout;
    where->addWidget(folder_);
    where->addWidget(browse);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* form = new QFormLayout(this);
    form->addRow(frames);
    form->addRow(time);
    form->addRow(QStringLiteral("Format"), format_);
    form->addRow(QStringLiteral("Folder"), where);
    form->addRow(buttons);
}

// Finds the first frame later than the given moment and steps back one. With frames at 0, 33 and
// 66 ms, 0.050 s finds index 2 and gives frame 1. A moment before the first frame, or an empty
// list, gives 0.
int ExportDialog::FrameAt(double seconds) const
{
    // Rounds to the nearest nanosecond; plain truncation could land just below a frame's time and
    // pick the one before.
    const auto ns = static_cast<std::int64_t>(seconds * 1e9 + 0.5);
    const auto after = std::upper_bound(times_.begin(), times_.end(), ns);
    return std::max(0, static_cast<int>(after - times_.begin()) - 1);
}

// The ends may be entered in either order: 20 and 5 give 5 to 20.
std::pair<int, int> ExportDialog::Frames() const
{
    if (byTime_->isChecked())
        return {FrameAt(std::min(firstSecond_->value(), lastSecond_->value())),
                FrameAt(std::max(firstSecond_->value(), lastSecond_->value()))};
    return {std::min(firstFrame_->value(), lastFrame_->value()), std::max(firstFrame_->value(), lastFrame_->value())};
}

ExportFormat ExportDialog::Format() const
{
    return static_cast<ExportFormat>(format_->currentData().toInt());
}

QString ExportDialog::Folder() const
{
    return folder_->text();
}
