// Painting, placing and the measurement-area overlay of CVMR_Capture.

#include "CVMR_Capture.h"

#include <QImage>
#include <QPainter>

namespace {
// The overlay contributes 40 percent of the blend where its image is opaque, so 60 percent of the
// video shows through.
constexpr float kOverlayOpacity = 0.4f;
}

VideoResult CVMR_Capture::PaintVideo(IVideoView* view, QPainter& painter)
{
    if (!renderer || !view)
        return kVideoFail;
    return renderer->Paint(painter, QRect(QPoint(0, 0), view->ClientSize()));
}

bool CVMR_Capture::PlaceVideo(IVideoView*)
{
    // Every paint stretches the frame over the whole client area: there is nothing to position.
    return renderer != nullptr;
}

VideoResult CVMR_Capture::ShowAreaOverlay(IVideoView*, const MeasurementBox& box)
{
    if (!renderer)
        return kVideoFail;
    std::int32_t width = 0;
    std::int32_t height = 0;
    // The measurement box needs a video size to relate to, so this fails before the first frame
    // unless an expected size was set.
    if (VideoResult result = renderer->GetNativeVideoSize(width, height); Failed(result))
        return result;
    QImage area;
    if (!area.load(QString::fromStdString(areaBitmapPath), "BMP"))
        return kVideoFail;
    const auto dest = OverlayRectangle(box, width, height);
    if (!dest)
        return kVideoFail;
    // The rectangle is in fractions of the picture, so the overlay scales with the window.
    // Failures return before this call and leave an earlier overlay in place.
    renderer->SetAlphaBitmap(area.convertToFormat(QImage::Format_ARGB32_Premultiplied), *dest, kOverlayOpacity);
    return kVideoOk;
}

QImage CVMR_Capture::GetCurrentImage() const
{
    return renderer ? renderer->CurrentImage() : QImage();
}
