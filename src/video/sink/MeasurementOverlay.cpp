#include "MeasurementOverlay.h"

#include "ThermalAnnotation.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

const QColor kRegionColour(255, 255, 255);
const QColor kSelectedColour(255, 230, 0);
const QColor kFiredColour(255, 40, 40);
const QColor kUnavailableColour(150, 150, 150);
const QColor kHotColour(255, 48, 48);
const QColor kColdColour(64, 160, 255);

bool Contains(const std::vector<std::string>& labels, const std::string& label)
{
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

// A shape's outline: dark around the colour, so that it shows on any palette. One-pixel pens
// shifted by a pixel each way, not a wide pen: a wide pen is filled as a polygon, which Qt's
// raster engine hands to its thread pool, several times the cost on the streaming thread.
void StrokeTwice(QPainter& painter, const QColor& colour, const std::function<void()>& stroke)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0, 0, 0, 200), 0));
    for (const QPoint shift : {QPoint(-1, 0), QPoint(1, 0), QPoint(0, -1), QPoint(0, 1)}) {
        painter.translate(shift);
        stroke();
        painter.translate(-shift);
    }
    painter.setPen(QPen(colour, 0));
    stroke();
}

void DrawShape(QPainter& painter, const RegionShape& shape, const QColor& colour)
{
    std::visit(Overloaded{
                   [&](const SpotRegion& spot) {
                       const QPointF centre(spot.x + 0.5, spot.y + 0.5);
                       StrokeTwice(painter, colour, [&] {
                           painter.drawLine(centre + QPointF(-6, 0), centre + QPointF(-2, 0));
                           painter.drawLine(centre + QPointF(2, 0), centre + QPointF(6, 0));
                           painter.drawLine(centre + QPointF(0, -6), centre + QPointF(0, -2));
                           painter.drawLine(centre + QPointF(0, 2), centre + QPointF(0, 6));
                           if (spot.mean3x3)
                               painter.drawRect(QRectF(spot.x - 1, spot.y - 1, 3, 3));
                       });
                   },
                   [&](const BoxRegion& box) {
                       StrokeTwice(painter, colour, [&] {
                           painter.drawRect(QRectF(box.x, box.y, std::max(1, box.width), std::max(1, box.height)));
                       });
                   },
                   [&](const LineRegion& line) {
                       StrokeTwice(painter, colour, [&] {
                           painter.drawLine(QPointF(line.x1 + 0.5, line.y1 + 0.5), QPointF(line.x2 + 0.5, line.y2 + 0.5));
                       });
                   },
               },
               shape);
}

// Where the label of a shape starts: below a spot's cross, above a box, at a line's first end.
QPoint LabelAnchor(const RegionShape& shape)
{
    return std::visit(Overloaded{
                          [](const SpotRegion& spot) { return QPoint(spot.x + 6, spot.y + 4); },
                          [](const BoxRegion& box) { return QPoint(box.x, box.y + box.height + 2); },
                          [](const LineRegion& line) {
                              return line.y1 >= line.y2 ? QPoint(line.x1 + 3, line.y1 + 3) : QPoint(line.x2 + 3, line.y2 + 3);
                          },
                      },
                      shape);
}

QString ValueText(const ReadingValue& value, const RegionReading& reading, const MeasuredFrame& frame)
{
    return QString::fromStdString(ReadingText(value, reading.unit, frame.scale, frame.fahrenheit));
}

// The lines of a region's label: "Sp1 36.57 °C"; "Bx1 max 41.20 °C", "min ...", "avg ...".
QStringList LabelLines(const MeasurementRegion& region, const RegionReading* reading, const MeasuredFrame& frame)
{
    const QString label = QString::fromStdString(region.label);
    if (!frame.hasCounts)
        return {label + QStringLiteral(" unavailable")};
    if (!reading || !reading->inFrame)
        return {label + QStringLiteral(" outside")};
    if (reading->kind == RegionKind::Spot)
        return {label + QLatin1Char(' ') + ValueText(reading->average, *reading, frame)};
    return {label + QStringLiteral(" max ") + ValueText(reading->maximum, *reading, frame),
            QStringLiteral("min ") + ValueText(reading->minimum, *reading, frame),
            QStringLiteral("avg ") + ValueText(reading->average, *reading, frame)};
}

void DrawLabel(QPainter& painter, QPoint at, const QStringList& lines, const QColor& colour, int width, int height)
{
    const QFontMetrics metrics = painter.fontMetrics();
    int textWidth = 0;
    for (const QString& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    QRect box(at, QSize(textWidth + 4, metrics.height() * static_cast<int>(lines.size()) + 2));
    if (box.bottom() >= height)
        box.moveBottom(at.y() - 4);
    box.moveLeft(std::clamp(box.left(), 0, std::max(0, width - box.width())));
    box.moveTop(std::clamp(box.top(), 0, std::max(0, height - box.height())));
    painter.fillRect(box, QColor(0, 0, 0, 150));
    painter.setPen(colour);
    // Line by line at a base line: no text layout on the frame path.
    int baseline = box.top() + 1 + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(QPoint(box.left() + 2, baseline), line);
        baseline += metrics.height();
    }
}

void DrawExtremeMark(QPainter& painter, const FramePoint& point, const QColor& colour)
{
    const QPointF centre(point.x + 0.5, point.y + 0.5);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(colour);
    painter.drawEllipse(centre, 2.0, 2.0);
}

// The part of the colour bar whose counts lie in the isotherm's band, in its colour.
void DrawBandOnBar(QPainter& painter, const IsothermTable& table, const GainRange& range, int width, int height)
{
    const ColourBarPlace bar = ColourBarOf(width, height);
    if (bar.IsEmpty())
        return;
    const QColor colour = QColor::fromRgb(MeasurementOverlay::kIsothermColour);
    for (int y = bar.top; y < bar.bottom; ++y) {
        const double at = 1.0 - static_cast<double>(y - bar.top) / std::max(1, bar.bottom - bar.top - 1);
        const double count = std::clamp(range.low + at * (range.high - range.low), 0.0, 65535.0);
        if (table.Contains(static_cast<std::uint16_t>(std::lround(count))))
            painter.fillRect(bar.left, y, bar.width, 1, colour);
    }
}

}  // namespace

void MeasurementOverlay::SetScene(MeasurementScene scene)
{
    std::lock_guard lock(mutex_);
    scene_ = std::move(scene);
}

MeasurementScene MeasurementOverlay::Scene() const
{
    std::lock_guard lock(mutex_);
    return scene_;
}

MeasuredFrame MeasurementOverlay::Latest() const
{
    std::lock_guard lock(mutex_);
    return latest_;
}

bool MeasurementOverlay::PrepareIsotherm(const MeasurementScene& scene, TemperatureScale scale)
{
    if (!scene.isotherm) {
        tableKey_.reset();
        return false;
    }
    const Isotherm& wanted = *scene.isotherm;
    const bool same = tableKey_ && tableKey_->scale == scale && tableKey_->correction == scene.correction &&
                      tableKey_->isotherm.band == wanted.band && tableKey_->isotherm.lower == wanted.lower &&
                      tableKey_->isotherm.upper == wanted.upper;
    if (!same) {
        table_ = IsothermTable(wanted, scale, scene.correction);
        tableKey_ = TableKey{wanted, scale, scene.correction};
    }
    return true;
}

void MeasurementOverlay::PaintUnder(std::uint8_t* bgrx, int stride, const CountPlane& counts, TemperatureScale scale)
{
    if (PrepareIsotherm(Scene(), scale))
        PaintIsotherm(bgrx, stride, counts, table_, kIsothermColour);
}

void MeasurementOverlay::PaintOver(std::uint8_t* bgrx, int width, int height, int stride, const CountPlane& counts,
                                   const ThermalView::Annotation* annotation)
{
    const MeasurementScene scene = Scene();
    MeasuredFrame frame;
    frame.hasCounts = !counts.IsEmpty() && annotation;
    if (annotation) {
        frame.scale = annotation->scale;
        frame.fahrenheit = annotation->fahrenheit;
        frame.range = annotation->range;
    }
    frame.width = width;
    frame.height = height;
    if (frame.hasCounts) {
        frame.readings.reserve(scene.regions.size());
        for (const MeasurementRegion& region : scene.regions)
            frame.readings.push_back(ReadRegion(counts, region, frame.scale, scene.correction));
    }
    {
        std::lock_guard lock(mutex_);
        frame.serial = latest_.serial + 1;
        latest_ = frame;
    }
    const bool bandOnBar = annotation && frame.hasCounts && tableKey_;
    if ((scene.regions.empty() && !bandOnBar) || width < 32 || height < 24)
        return;

    QImage image(bgrx, width, height, stride, QImage::Format_RGB32);
    QPainter painter(&image);
    if (bandOnBar)
        DrawBandOnBar(painter, table_, annotation->range, width, height);
    QFont font = painter.font();
    font.setPixelSize(std::max(8, height / 30));
    painter.setFont(font);
    for (std::size_t i = 0; i < scene.regions.size(); ++i) {
        const MeasurementRegion& region = scene.regions[i];
        const RegionReading* reading = frame.hasCounts ? &frame.readings[i] : nullptr;
        const bool fired = Contains(scene.fired, region.label);
        QColor colour = region.label == scene.selected ? kSelectedColour : kRegionColour;
        if (!frame.hasCounts)
            colour = kUnavailableColour;
        else if (fired)
            colour = kFiredColour;
        DrawShape(painter, region.shape, colour);
        if (reading && reading->inFrame && reading->kind != RegionKind::Spot) {
            DrawExtremeMark(painter, reading->coldest, kColdColour);
            DrawExtremeMark(painter, reading->hottest, kHotColour);
        }
        QStringList lines = LabelLines(region, reading, frame);
        if (fired && frame.hasCounts)
            lines.front() += QStringLiteral(" ALARM");
        DrawLabel(painter, LabelAnchor(region.shape), lines, colour, width, height);
    }
}
