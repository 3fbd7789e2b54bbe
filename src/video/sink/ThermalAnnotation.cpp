/*
 * Draws the colour bar, its two limit labels and the marks on the coldest and hottest points into
 * a BGRx frame, through a QImage laid over the caller's memory. ColourBarOf alone decides where
 * the bar lies, so other drawing, such as the isotherm band, can line up with it. Labels pass
 * through LabelBox, which keeps them in the picture and off one given earlier label.
 */
#include "ThermalAnnotation.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QString ValueText(double count, const ThermalView::Annotation& annotation)
{
    // Range limits can be fractional after smoothing, so they are rounded and held to 16 bits. For
    // Signal the bare number is shown, without the word CountText puts before it.
    const auto clamped = static_cast<std::uint16_t>(std::clamp(std::lround(count), 0L, 65535L));
    const std::string text = CountText(clamped, annotation.scale, annotation.fahrenheit);
    if (annotation.scale == TemperatureScale::Signal)
        return QString::number(clamped);
    return QString::fromStdString(text);
}

// Where a label goes: beside `at` as `align` says, inside the picture, and clear of `avoid`
// (the label drawn before it: the hottest and coldest points can lie side by side).
QRect LabelBox(const QFontMetrics& metrics, const QPoint& at, const QString& text, Qt::Alignment align, int width,
               int height, const QRect& avoid = {})
{
    QRect box = metrics.boundingRect(text).adjusted(-2, -1, 2, 1);
    // Right alignment puts the box's right edge at the point, bottom alignment sets the box above
    // it; otherwise the point is the top left corner.
    box.moveTo(align & Qt::AlignRight ? at.x() - box.width() : at.x(), align & Qt::AlignBottom ? at.y() - box.height() : at.y());
    const auto keepInside = [&] {
        box.moveLeft(std::clamp(box.left(), 0, std::max(0, width - box.width())));
        box.moveTop(std::clamp(box.top(), 0, std::max(0, height - box.height())));
    };
    keepInside();
    // Goes under the earlier label, or above it when the picture ends there. An empty avoid
    // intersects nothing, so the default skips this step.
    if (box.intersects(avoid)) {
        box.moveTop(avoid.bottom() + 1);
        if (box.bottom() >= height)
            box.moveBottom(avoid.top() - 1);
        keepInside();
    }
    return box;
}

QRect DrawLabel(QPainter& painter, const QPoint& at, const QString& text, Qt::Alignment align, int width, int height,
                const QRect& avoid = {})
{
    const QRect box = LabelBox(painter.fontMetrics(), at, text, align, width, height, avoid);
    painter.fillRect(box, QColor(0, 0, 0, 160));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, text);
    return box;
}

// Draws the mark and its label; the label's box.
QRect DrawMark(QPainter& painter, const FramePoint& point, const QColor& colour,
               const ThermalView::Annotation& annotation, int width, int height, const QRect& avoid = {})
{
    const QPoint centre(point.x, point.y);
    // The wide black ring goes first and shows as a rim around the thinner coloured one, whatever
    // palette lies beneath.
    painter.setPen(QPen(Qt::black, 3));
    painter.drawEllipse(centre, 4, 4);
    painter.setPen(QPen(colour, 1.5));
    painter.drawEllipse(centre, 4, 4);
    painter.drawLine(centre + QPoint(-7, 0), centre + QPoint(-5, 0));
    painter.drawLine(centre + QPoint(5, 0), centre + QPoint(7, 0));
    return DrawLabel(painter, centre + QPoint(8, 4), ValueText(point.count, annotation), Qt::AlignLeft, width, height,
                     avoid);
}

QFont AnnotationFont(int height)
{
    QFont font;
    font.setPixelSize(std::max(8, height / 26));
    return font;
}

}  // namespace

ColourBarPlace ColourBarOf(int width, int height)
{
    // The same limit as in DrawThermalAnnotation: where no annotation is drawn, the place is
    // empty.
    if (width < 64 || height < 48)
        return {};
    const QFontMetrics metrics(AnnotationFont(height));
    const int barWidth = std::max(6, width / 40);
    const int margin = std::max(4, height / 30);
    // Leaves one line of text above and below the bar for the limits. At 640x480 the bar is 16
    // wide with a margin of 16, so it starts at x 608.
    return {width - margin - barWidth, margin + metrics.height(), barWidth, height - margin - metrics.height()};
}

void DrawThermalAnnotation(std::uint8_t* bgrx, int width, int height, int stride, const ThermalView::Annotation& annotation)
{
    if (width < 64 || height < 48)
        return;
    QImage image(bgrx, width, height, stride, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(AnnotationFont(height));

    // The bar: hot at the top, the palette's 256 colours stretched over its height.
    const ColourBarPlace bar = ColourBarOf(width, height);
    const int barWidth = bar.width;
    // Has to equal the margin in ColourBarOf, or the limit labels no longer end flush with the
    // bar's right edge.
    const int margin = std::max(4, height / 30);
    const int top = bar.top;
    const int bottom = bar.bottom;
    const int left = bar.left;
    const auto colours = PaletteColours(annotation.palette);
    for (int y = top; y < bottom; ++y) {
        // The top row gives 1 and colour 255, the last row 0 and colour 0; the inner max avoids
        // dividing by zero on a bar of one row.
        const double at = 1.0 - static_cast<double>(y - top) / std::max(1, bottom - top - 1);
        painter.fillRect(left, y, barWidth, 1, QColor::fromRgb(colours[static_cast<std::size_t>(std::lround(at * 255))]));
    }
    painter.setPen(Qt::white);
    painter.drawRect(left - 1, top - 1, barWidth + 1, bottom - top + 1);
    DrawLabel(painter, QPoint(width - margin, top - 1), ValueText(annotation.range.high, annotation),
              Qt::AlignRight | Qt::AlignBottom, width, height);
    DrawLabel(painter, QPoint(width - margin, bottom + 1), ValueText(annotation.range.low, annotation), Qt::AlignRight,
              width, height);

    if (annotation.extremes) {
        const QRect coldLabel =
            DrawMark(painter, annotation.extremes->coldest, QColor(64, 160, 255), annotation, width, height);
        // Drawn second so that its label can give way to the cold one.
        DrawMark(painter, annotation.extremes->hottest, QColor(255, 48, 48), annotation, width, height, coldLabel);
    }
}
