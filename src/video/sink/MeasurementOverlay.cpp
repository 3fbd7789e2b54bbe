/*
 * Measures the operator's regions on each frame and draws them, their labels and the isotherm into
 * the BGRx pixels. SetScene leaves a scene under the mutex, and the streaming thread works on its
 * own copy of it, so no lock is held while reading or drawing. PaintUnder prepares the isotherm
 * table and tints the picture; PaintOver reads the regions, publishes the result for Latest, then
 * draws shapes and finally labels. PaintOver reuses the table PaintUnder left, so for one frame
 * PaintUnder has to come first.
 */
#include "MeasurementOverlay.h"

#include "Overloaded.h"
#include "ThermalAnnotation.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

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

// Outlines and marks are set pixel by pixel into the frame: QPainter's raster engine hands even
// one-pixel lines to its thread pool, which cost the streaming thread more than the readings.
class PixelCanvas {
public:
    PixelCanvas(std::uint8_t* bgrx, int width, int height, int stride)
        : bgrx_(bgrx), width_(width), height_(height), stride_(stride)
    {
    }
    // Clips to the frame, so shapes and marks may reach past its edges without their callers
    // checking. The stride is in bytes, hence the row is found on the byte pointer before x
    // indexes whole 32-bit pixels.
    void Set(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            reinterpret_cast<std::uint32_t*>(bgrx_ + static_cast<std::ptrdiff_t>(y) * stride_)[x] = colour;
    }
    // A line of colour with a dark pixel on each side, so that it shows on any palette.
    void Line(int x1, int y1, int x2, int y2, std::uint32_t colour)
    {
        // The dark pass runs over the whole line before the coloured one. In a single pass, the
        // rim of each pixel would blacken the coloured neighbour set just before it.
        ForEachLinePixel(LineRegion{x1, y1, x2, y2}, [&](int x, int y) {
            Set(x - 1, y, kDark);
            Set(x + 1, y, kDark);
            Set(x, y - 1, kDark);
            Set(x, y + 1, kDark);
        });
        ForEachLinePixel(LineRegion{x1, y1, x2, y2}, [&](int x, int y) { Set(x, y, colour); });
    }
    // All four limits are inclusive: right and bottom are the last column and row drawn.
    void Rectangle(int left, int top, int right, int bottom, std::uint32_t colour)
    {
        Line(left, top, right, top, colour);
        Line(right, top, right, bottom, colour);
        Line(right, bottom, left, bottom, colour);
        Line(left, bottom, left, top, colour);
    }
    // A small filled diamond with a dark rim.
    void Dot(int x, int y, std::uint32_t colour)
    {
        // Distance is |dx| + |dy|: the five pixels at 0 or 1 take the colour, the eight at exactly
        // 2 form the rim, and the corners of the 5x5 square stay untouched.
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (std::abs(dx) + std::abs(dy) <= 2)
                    Set(x + dx, y + dy, std::abs(dx) + std::abs(dy) == 2 ? kDark : colour);
    }

private:
    static constexpr std::uint32_t kDark = 0xFF000000;
    std::uint8_t* bgrx_;
    int width_;
    int height_;
    int stride_;
};

void DrawShape(PixelCanvas& canvas, const RegionShape& shape, std::uint32_t colour)
{
    std::visit(Overloaded{
                   [&](const SpotRegion& spot) {
                       // The arms run from 2 to 6 pixels off the centre, so even with their dark
                       // rims they leave the measured pixel itself visible. The square for mean3x3
                       // lies at distance 2, just around the 3x3 block.
                       canvas.Line(spot.x - 6, spot.y, spot.x - 2, spot.y, colour);
                       canvas.Line(spot.x + 2, spot.y, spot.x + 6, spot.y, colour);
                       canvas.Line(spot.x, spot.y - 6, spot.x, spot.y - 2, colour);
                       canvas.Line(spot.x, spot.y + 2, spot.x, spot.y + 6, colour);
                       if (spot.mean3x3)
                           canvas.Rectangle(spot.x - 2, spot.y - 2, spot.x + 2, spot.y + 2, colour);
                   },
                   [&](const BoxRegion& box) {
                       // Turns a size into the last pixel covered: x 10 with width 5 ends at 14. A
                       // width or height below 1 is drawn as one pixel, so the box never turns
                       // inside out.
                       canvas.Rectangle(box.x, box.y, box.x + std::max(1, box.width) - 1,
                                        box.y + std::max(1, box.height) - 1, colour);
                   },
                   [&](const LineRegion& line) { canvas.Line(line.x1, line.y1, line.x2, line.y2, colour); },
               },
               shape);
}

// Where the label of a shape starts: below a spot's cross, above a box, at a line's first end.
QPoint LabelAnchor(const RegionShape& shape)
{
    // A box's label starts under its lower left corner. A line's starts at whichever end lies
    // lower in the picture, the first one if both are level. DrawLabel moves the label when there
    // is no room.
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
    // The result always has at least one line, which PaintOver relies on when it appends to the
    // first. Missing counts are tested before the reading, because the reading is null then too
    // and would otherwise be reported as outside.
    const QString label = QString::fromStdString(region.label);
    if (!frame.hasCounts)
        return {label + QStringLiteral(" unavailable")};
    if (!reading || !reading->inFrame)
        return {label + QStringLiteral(" outside")};
    // A spot has one value to show, kept in average whether it covers one pixel or 3x3.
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
    // With no room below, the label flips to end above its anchor. The clamps then keep it inside
    // the frame; their max(0, ...) holds the upper limit at 0 or more, as std::clamp requires, so
    // a label wider than the picture starts at its left edge.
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

// The part of the colour bar whose counts lie in the isotherm's band, in its colour.
void DrawBandOnBar(PixelCanvas& canvas, const IsothermTable& table, const GainRange& range, int width, int height)
{
    const ColourBarPlace bar = ColourBarOf(width, height);
    if (bar.IsEmpty())
        return;
    for (int y = bar.top; y < bar.bottom; ++y) {
        // The same row-to-position rule as in DrawThermalAnnotation, so that the band meets the
        // right colours: 1 at the top row, 0 at the last. On a bar of 11 rows spanning 1000 to
        // 2000, row 5 is at 0.5 and stands for count 1500.
        const double at = 1.0 - static_cast<double>(y - bar.top) / std::max(1, bar.bottom - bar.top - 1);
        const double count = std::clamp(range.low + at * (range.high - range.low), 0.0, 65535.0);
        if (table.Contains(static_cast<std::uint16_t>(std::lround(count))))
            for (int x = bar.left; x < bar.left + bar.width; ++x)
                canvas.Set(x, y, MeasurementOverlay::kIsothermColour);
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

// Rebuilds the table only when something it depends on has changed, since this runs on every
// frame. tableKey_ also tells PaintOver whether a table is in force, so it is cleared as soon as
// the scene has no isotherm.
bool MeasurementOverlay::PrepareIsotherm(const MeasurementScene& scene, TemperatureScale scale)
{
    if (!scene.isotherm) {
        tableKey_.reset();
        return false;
    }
    const Isotherm& wanted = *scene.isotherm;
    // Everything IsothermTable is built from has to be compared here; a value left out would keep
    // a stale table after it changes.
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
    // One copy serves the whole call, so readings and regions keep matching indexes even if
    // SetScene replaces the scene meanwhile.
    const MeasurementScene scene = Scene();
    MeasuredFrame frame;
    // Counts alone are not enough: the scale needed to read them comes with the annotation.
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
        // Published before the early return below, so Latest moves on even for frames nothing is
        // drawn on. The serial continues from the stored frame, under the same lock.
        std::lock_guard lock(mutex_);
        frame.serial = latest_.serial + 1;
        latest_ = frame;
    }
    // tableKey_ is set when PaintUnder found an isotherm in the scene.
    const bool bandOnBar = annotation && frame.hasCounts && tableKey_;
    if ((scene.regions.empty() && !bandOnBar) || width < 32 || height < 24)
        return;

    PixelCanvas canvas(bgrx, width, height, stride);
    if (bandOnBar)
        DrawBandOnBar(canvas, table_, annotation->range, width, height);
    // Labels are gathered here and drawn after the last shape, so no outline crosses a text and a
    // single QPainter serves them all.
    std::vector<std::pair<QStringList, std::pair<QPoint, QColor>>> labels;
    for (std::size_t i = 0; i < scene.regions.size(); ++i) {
        const MeasurementRegion& region = scene.regions[i];
        const RegionReading* reading = frame.hasCounts ? &frame.readings[i] : nullptr;
        const bool fired = Contains(scene.fired, region.label);
        // Later cases win: grey for missing counts over red for an alarm, and red over the
        // selection's yellow.
        QColor colour = region.label == scene.selected ? kSelectedColour : kRegionColour;
        if (!frame.hasCounts)
            colour = kUnavailableColour;
        else if (fired)
            colour = kFiredColour;
        DrawShape(canvas, region.shape, colour.rgb());
        if (reading && reading->inFrame && reading->kind != RegionKind::Spot) {
            canvas.Dot(reading->coldest.x, reading->coldest.y, kColdColour.rgb());
            canvas.Dot(reading->hottest.x, reading->hottest.y, kHotColour.rgb());
        }
        QStringList lines = LabelLines(region, reading, frame);
        if (fired && frame.hasCounts)
            lines.front() += QStringLiteral(" ALARM");
        labels.push_back({lines, {LabelAnchor(region.shape), colour}});
    }
    if (labels.empty())
        return;
    // Wraps the frame's own memory without copying, so the text lands directly in the picture.
    QImage image(bgrx, width, height, stride, QImage::Format_RGB32);
    QPainter painter(&image);
    QFont font = painter.font();
    // The text grows with the picture: 16 pixels at height 480, and never under 8.
    font.setPixelSize(std::max(8, height / 30));
    painter.setFont(font);
    for (const auto& [lines, place] : labels)
        DrawLabel(painter, place.first, lines, place.second, width, height);
}
