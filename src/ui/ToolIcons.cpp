/*
 * Paints icons from a table of drawing functions keyed by command id. ForCommand finds the
 * function, and Make runs it twice through Render, once for each pixel density. The functions draw
 * in the same 18 by 16 coordinates both times. Finished icons are not cached, so each successful
 * lookup paints anew.
 */
#include "ToolIcons.h"

#include "CommandIds.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>
#include <map>

namespace {

constexpr int kWidth = 18;
constexpr int kHeight = 16;

const QColor kInk(40, 44, 52);
const QColor kGreen(34, 139, 34);
const QColor kRed(200, 40, 40);
const QColor kBlue(30, 90, 170);
const QColor kWarm(235, 120, 20);

using Draw = std::function<void(QPainter&)>;

QPixmap Render(const Draw& draw, qreal scale)
{
    QPixmap pixmap(QSize(kWidth, kHeight) * scale);
    // At scale 2 the pixmap has 36 by 32 pixels, but with this ratio the painter still works in 18
    // by 16 units. It has to be set before the painter starts.
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The starting pen for each drawing. A drawing may change it freely, since the painter lives
    // only for this one call.
    painter.setPen(QPen(kInk, 1.2));
    draw(painter);
    return pixmap;
}

QIcon Make(const Draw& draw)
{
    QIcon icon;
    icon.addPixmap(Render(draw, 1.0));
    icon.addPixmap(Render(draw, 2.0));
    return icon;
}

// drawPath fills with the painter's current brush as well as drawing the outline, so callers must
// have no brush set or it would cover the fill colour.
void Triangle(QPainter& p, QPointF a, QPointF b, QPointF c, const QColor& fill)
{
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    p.fillPath(path, fill);
    p.drawPath(path);
}

// A small camera body, used by the snapshot, capture and save pictures.
void Camera(QPainter& p)
{
    p.setBrush(QColor(210, 214, 220));
    p.drawRoundedRect(QRectF(2.5, 4.5, 13, 9), 1.5, 1.5);
    p.drawRect(QRectF(6.5, 2.5, 5, 2));
    p.setBrush(kInk);
    p.drawEllipse(QPointF(9, 9), 2.6, 2.6);
    // Cleared because callers go on to draw a triangle, which a leftover brush would paint over.
    p.setBrush(Qt::NoBrush);
}

// A lens seen from the side with arrows pointing toward (near) or away from (far) the viewer.
void Lens(QPainter& p)
{
    p.setBrush(QColor(170, 200, 230));
    p.drawEllipse(QRectF(6, 2.5, 6, 11));
    p.setBrush(Qt::NoBrush);
}

const std::map<std::uint32_t, Draw>& Drawings()
{
    static const std::map<std::uint32_t, Draw> drawings = {
        {CommandId::Play, [](QPainter& p) { Triangle(p, {5, 2.5}, {15, 8}, {5, 13.5}, kGreen); }},
        {CommandId::Stop, [](QPainter& p) { p.fillRect(QRectF(4.5, 3.5, 9, 9), kInk); }},
        {CommandId::Snapshot, [](QPainter& p) {
             Camera(p);
             p.setPen(QPen(kWarm, 1.5));
             p.drawLine(QPointF(14, 1), QPointF(17, 1));
             p.drawLine(QPointF(15.5, 0), QPointF(15.5, 3));
         }},
        {CommandId::StartCapture, [](QPainter& p) {
             p.setBrush(kRed);
             p.drawEllipse(QPointF(9, 8), 5, 5);
         }},
        {CommandId::StopCapture, [](QPainter& p) {
             p.setBrush(kRed);
             p.drawEllipse(QPointF(9, 8), 5.5, 5.5);
             // fillRect uses neither pen nor brush, so the white square gets no outline.
             p.fillRect(QRectF(6.5, 5.5, 5, 5), Qt::white);
         }},
        {CommandId::About, [](QPainter& p) {
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(9, 8), 6.5, 6.5);
             p.setPen(QPen(Qt::white, 2));
             p.drawPoint(QPointF(9, 4.8));
             p.drawLine(QPointF(9, 7.3), QPointF(9, 11.8));
         }},
        {CommandId::FocusNear, [](QPainter& p) {
             Lens(p);
             // The tip at x = 1 points left; FocusFar mirrors it with the tip at x = 17.
             Triangle(p, {1, 8}, {5, 5}, {5, 11}, kInk);
         }},
        {CommandId::AutoFocus, [](QPainter& p) {
             p.setPen(QPen(kInk, 1.4));
             p.drawRect(QRectF(3, 2.5, 12, 11));
             p.setPen(QPen(kGreen, 1.6));
             p.drawLine(QPointF(9, 5), QPointF(9, 11));
             p.drawLine(QPointF(6, 8), QPointF(12, 8));
         }},
        {CommandId::FocusFar, [](QPainter& p) {
             Lens(p);
             Triangle(p, {17, 8}, {13, 5}, {13, 11}, kInk);
         }},
        {CommandId::AdjustToggle, [](QPainter& p) {
             // Runs from x = 2 to 16, the left and right edges of the rectangle it fills (2 + 14).
             QLinearGradient ramp(2, 0, 16, 0);
             ramp.setColorAt(0, Qt::black);
             ramp.setColorAt(1, Qt::white);
             p.fillRect(QRectF(2, 3, 14, 10), ramp);
             p.drawRect(QRectF(2, 3, 14, 10));
             p.setPen(QPen(kWarm, 1.6));
             p.drawLine(QPointF(4, 11), QPointF(14, 5));
         }},
        {CommandId::Freeze, [](QPainter& p) {
             p.setPen(QPen(kBlue, 1.6));
             for (int i = 0; i < 3; ++i) {
                 // Without save and restore, each turn would add to the shift and rotation before
                 // it. The three lines lie at 0, 60 and 120 degrees through (9, 8) and give six
                 // arms.
                 p.save();
                 p.translate(9, 8);
                 p.rotate(60.0 * i);
                 p.drawLine(QPointF(-6, 0), QPointF(6, 0));
                 p.restore();
             }
         }},
        {CommandId::SaveImageInCamera, [](QPainter& p) {
             Camera(p);
             Triangle(p, {12, 10}, {17, 10}, {14.5, 14}, kGreen);
         }},
    };
    return drawings;
}

}  // namespace

QIcon ToolIcons::ForCommand(std::uint32_t commandId)
{
    const auto found = Drawings().find(commandId);
    // An id without a drawing gives a null icon.
    return found == Drawings().end() ? QIcon() : Make(found->second);
}

QIcon ToolIcons::Application()
{
    return Make([](QPainter& p) {
        Camera(p);
        QRadialGradient spot(QPointF(9, 9), 2.6);
        spot.setColorAt(0, QColor(255, 240, 120));
        spot.setColorAt(1, kWarm);
        p.setBrush(spot);
        // The same ellipse as the lens in Camera, so the warm spot covers it exactly.
        p.drawEllipse(QPointF(9, 9), 2.6, 2.6);
    });
}
