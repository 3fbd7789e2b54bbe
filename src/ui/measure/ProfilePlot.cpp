/*
 * Draws one line of measured values as a curve scaled to fill the widget. SetProfile stores the
 * values and ready-made texts and asks for a repaint; paintEvent works out the range afresh from
 * what is stored. Clear goes the same way with no values, so its reason appears where the title
 * would.
 */
#include "ProfilePlot.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

ProfilePlot::ProfilePlot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("profilePlot"));
    setMinimumSize(160, 80);
}

void ProfilePlot::SetProfile(const QString& title, std::vector<ReadingValue> values, const QString& minimumText,
                             const QString& maximumText)
{
    title_ = title;
    values_ = std::move(values);
    minimumText_ = minimumText;
    maximumText_ = maximumText;
    update();
}

void ProfilePlot::Clear(const QString& why)
{
    SetProfile(why, {}, {}, {});
}

void ProfilePlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    painter.setPen(Qt::white);
    const QFontMetrics metrics = painter.fontMetrics();
    painter.drawText(QRect(4, 2, width() - 8, metrics.height()), Qt::AlignLeft, title_);
    painter.drawText(QRect(4, 2, width() - 8, metrics.height()), Qt::AlignRight, maximumText_);
    painter.drawText(QRect(4, height() - metrics.height() - 2, width() - 8, metrics.height()), Qt::AlignRight,
                     minimumText_);
    double low = 0, high = 0;
    // Tells whether a value has been seen yet, so that the first one sets both bounds instead of
    // being compared with the initial 0.
    bool any = false;
    for (const ReadingValue& value : values_) {
        if (!value)
            continue;
        low = any ? std::min(low, *value) : *value;
        high = any ? std::max(high, *value) : *value;
        any = true;
    }
    // One value cannot make a line, and the horizontal step below divides by the count less one.
    if (!any || values_.size() < 2)
        return;
    // A flat profile would divide by zero. With all values at 300 the range becomes 300 to 301 and
    // the curve runs along the bottom edge.
    if (high - low < 1e-9)
        high = low + 1;
    const QRectF area(4, metrics.height() + 6, width() - 8, height() - 2 * metrics.height() - 12);
    painter.setPen(QColor(80, 80, 80));
    painter.drawRect(area);
    QPainterPath path;
    bool drawing = false;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        // An empty value ends the current stroke, and the next present one starts a new stroke
        // with moveTo.
        if (!values_[i]) {
            drawing = false;
            continue;
        }
        // Points are spread evenly by index: of five values in an area 300 wide, the third lands
        // 150 from the left. The vertical term is subtracted because y grows downwards.
        const QPointF point(area.left() + area.width() * static_cast<double>(i) / (values_.size() - 1),
                            area.bottom() - area.height() * (*values_[i] - low) / (high - low));
        drawing ? path.lineTo(point) : path.moveTo(point);
        drawing = true;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 200, 40), 1.5));
    painter.drawPath(path);
}
