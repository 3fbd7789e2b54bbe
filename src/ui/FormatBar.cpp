#include "FormatBar.h"

#include "StringTable.h"

#include <QHBoxLayout>

FormatBar::FormatBar(QWidget* parent) : QToolBar(QStringLiteral("Format"), parent)
{
    setObjectName(QStringLiteral("formatBar"));
    setProperty("commandId", kBarId);
    auto* holder = new QWidget(this);
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(2, 0, 2, 0);
    videoFormat_ = MakeBox(FormatBox::VideoFormat, 81);
    frameRate_ = MakeBox(FormatBox::FrameRate, 43);
    temperatureFormat_ = MakeBox(FormatBox::TemperatureFormat, 43);
    for (QComboBox* box : {videoFormat_, frameRate_, temperatureFormat_})
        layout->addWidget(box);
    addWidget(holder);

    temperatureFormat_->addItems({QStringLiteral("Signal"), QStringLiteral("Temp. 0.1K"),
                                  QStringLiteral("Temp 0.01K")});
}

FormatCombo* FormatBar::MakeBox(FormatBox box, int widthInDialogUnits)
{
    auto* combo = new FormatCombo(this);
    const int id = static_cast<int>(box);
    combo->setObjectName(QStringLiteral("combo%1").arg(id));
    combo->setProperty("controlId", id);
    // A horizontal dialog unit is a quarter of the average character width.
    combo->setMinimumWidth(widthInDialogUnits * fontMetrics().averageCharWidth() / 4);
    // The format names ("H.264 (640 x 480)") and rates ("30.0 Hz") are longer than the boxes'
    // nominal widths: each box grows with its entries so that none is cut (the bar has a row of
    // its own to grow in).
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The boxes work with the mouse and never take the keyboard focus: the keys belong to the
    // camera, and a list opened with the mouse takes its keys while it is open.
    combo->setFocusPolicy(Qt::NoFocus);
    combo->setToolTip(StringTable::ToolTip(static_cast<std::uint32_t>(id)));
    combo->setStatusTip(StringTable::Prompt(static_cast<std::uint32_t>(id)));
    connect(combo, &QComboBox::activated, this, [this, box] { emit selectionChanged(box); });
    connect(combo, &FormatCombo::popupClosed, this, [this, box] { emit listClosed(box); });
    return combo;
}

QComboBox* FormatBar::Box(FormatBox box) const
{
    switch (box) {
    case FormatBox::VideoFormat:
        return videoFormat_;
    case FormatBox::FrameRate:
        return frameRate_;
    case FormatBox::TemperatureFormat:
        return temperatureFormat_;
    }
    return videoFormat_;
}

void FormatBar::EnableBox(FormatBox box, bool enabled)
{
    Box(box)->setEnabled(enabled);
}

bool FormatBar::IsBoxEnabled(FormatBox box) const
{
    return Box(box)->isEnabled();
}

void FormatBar::ClearBox(FormatBox box)
{
    Box(box)->clear();
}

void FormatBar::AddItem(FormatBox box, const std::string& text, int itemData)
{
    Box(box)->addItem(QString::fromStdString(text), itemData);
}

int FormatBar::ItemCount(FormatBox box) const
{
    return Box(box)->count();
}

void FormatBar::SelectIndex(FormatBox box, int index)
{
    Box(box)->setCurrentIndex(index);
}

int FormatBar::SelectedIndex(FormatBox box) const
{
    return Box(box)->currentIndex();
}

int FormatBar::ItemData(FormatBox box, int index) const
{
    return Box(box)->itemData(index).toInt();
}

std::string FormatBar::ItemText(FormatBox box, int index) const
{
    return Box(box)->itemText(index).toStdString();
}
