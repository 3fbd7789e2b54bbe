/*
 * Plots the maximum and average of several regions over time, with axis labels and a legend, or a
 * centred text when there is nothing to plot. SetStatistics and SetNote store their input and
 * request a repaint, and paintEvent computes the scale from the stored data on each call. Shown
 * converts a value to the displayed unit, and both the range search and the plotted points pass
 * through it, so the curves and the axis agree.
 */
#include "RegionChart.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {

// Regions take these in turn and start over after the eighth, so a ninth region shares the first
// one's colour.
const QColor kColours[] = {QColor(220, 50, 47), QColor(38, 139, 210), QColor(133, 153, 0), QColor(211, 54, 130),
                           QColor(181, 137, 0), QColor(42, 161, 152), QColor(108, 113, 196), QColor(203, 75, 22)};

}  // namespace

RegionChart::RegionChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("regionChart"));
    setMinimumSize(240, 120);
    // paintEvent does not fill the background itself; the white Window colour set below is painted
    // before it runs.
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
}

void RegionChart::SetStatistics(RegionStatistics statistics, bool fahrenheit)
{
    statistics_ = std::move(statistics);
    fahrenheit_ = fahrenheit;
    // A note hides the curves, so it has to go when new statistics arrive.
    note_.clear();
    update();
}

// The statistics are kept underneath, and an empty note brings their curves back.
void RegionChart::SetNote(const QString& note)
{
    note_ = note;
    update();
}

double RegionChart::Shown(double value) const
{
    if (!statistics_.kelvin)
        return value;
    const double celsius = value - 273.15;
    return fahrenheit_ ? celsius * 9 / 5 + 32 : celsius;
}

void RegionChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFontMetrics metrics = painter.fontMetrics();
    if (!note_.isEmpty() || statistics_.timesS.empty() || statistics_.labels.empty()) {
        painter.drawText(rect(), Qt::AlignCenter,
                         note_.isEmpty() ? QStringLiteral("Draw regions on the picture, then Update.") : note_);
        return;
    }
    // Starting from infinities lets the first finite value replace both bounds; if low is still
    // infinite afterwards, no region had a value.
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const auto* series : {&statistics_.maxima, &statistics_.averages})
        for (const std::vector<double>& values : *series)
            for (double value : values)
                if (std::isfinite(value)) {
                    low = std::min(low, Shown(value));
                    high = std::max(high, Shown(value));
                }
    if (!std::isfinite(low)) {
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No region reads a value in this recording."));
        return;
    }
    // A nearly flat range is widened by half a unit on both sides, which keeps the division in
    // point away from zero and small noise from filling the chart: 30.00 to 30.04 becomes 29.50 to
    // 30.54.
    if (high - low < 0.1) {
        low -= 0.5;
        high += 0.5;
    }
    // A recording of a single frame at time 0 would make the time axis divide by zero.
    const double duration = std::max(statistics_.timesS.back(), 1e-3);
    const int left = metrics.horizontalAdvance(QStringLiteral("-000.0")) + 8;
    const int legend = metrics.height() + 6;
    const QRect plot(left, legend, width() - left - 10, height() - legend - metrics.height() - 8);
    painter.setPen(Qt::gray);
    painter.drawRect(plot);
    const QString unit = statistics_.kelvin ? (fahrenheit_ ? QStringLiteral("°F") : QStringLiteral("°C"))
                                            : QStringLiteral("counts");
    // Five labels at quarter steps, from the bottom up: a range of 20 to 40 gives 20, 25, 30, 35
    // and 40.
    for (int i = 0; i <= 4; ++i) {
        const double value = low + (high - low) * i / 4;
        const int y = plot.bottom() - plot.height() * i / 4;
        painter.drawText(QRect(0, y - metrics.height() / 2, left - 4, metrics.height()), Qt::AlignRight | Qt::AlignVCenter,
                         QString::number(value, 'f', 1));
    }
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), metrics.height()), Qt::AlignLeft,
                     QStringLiteral("0 s"));
    painter.drawText(QRect(plot.left(), plot.bottom() + 2, plot.width(), metrics.height()), Qt::AlignRight,
                     QStringLiteral("%1 s   (%2: maximum solid, average dashed)").arg(duration, 0, 'f', 1).arg(unit));
    // Takes the stored value, not the shown one, as it calls Shown itself. Converting beforehand
    // would apply the conversion twice.
    const auto point = [&](std::size_t frame, double value) {
        return QPointF(plot.left() + plot.width() * statistics_.timesS[frame] / duration,
                       plot.bottom() - plot.height() * (Shown(value) - low) / (high - low));
    };
    int legendX = left;
    for (std::size_t region = 0; region < statistics_.labels.size(); ++region) {
        const QColor colour = kColours[region % std::size(kColours)];
        for (int average = 0; average < 2; ++average) {
            // The series are indexed by the label's position, so maxima and averages must hold an
            // entry for each label.
            const std::vector<double>& values = average ? statistics_.averages[region] : statistics_.maxima[region];
            QPainterPath path;
            bool drawing = false;
            for (std::size_t frame = 0; frame < values.size() && frame < statistics_.timesS.size(); ++frame) {
                // A value that is not finite breaks the curve, and the next finite one begins a
                // new piece.
                if (!std::isfinite(values[frame])) {
                    drawing = false;
                    continue;
                }
                if (drawing)
                    path.lineTo(point(frame, values[frame]));
                else
                    path.moveTo(point(frame, values[frame]));
                drawing = true;
            }
            painter.setPen(QPen(colour, 1.5, average ? Qt::DashLine : Qt::SolidLine));
            painter.drawPath(path);
        }
        const QString label = QString::fromStdString(statistics_.labels[region]);
        painter.setPen(colour);
        painter.drawText(legendX, metrics.ascent() + 2, label);
        // The next label starts after this one's width plus a gap; the legend stays on one row
        // however many regions there are.
        legendX += metrics.horizontalAdvance(label) + 14;
    }
}
