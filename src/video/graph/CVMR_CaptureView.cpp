// Painting, placing and the measurement-area overlay of CVMR_Capture.

#include "CVMR_CapturePrivate.h"

#include "AreaBitmapLookup.h"
#include "VideoLog.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>

namespace {
constexpr float kOverlayOpacity = 0.4f;
}

VideoResult CVMR_Capture::PaintVideo(IVideoView* view, QPainter& painter)
{
    // Held for the whole paint, so that whoever replaces the renderer under this mutex cannot do
    // so while it is drawing.
    std::lock_guard lock(d_->sinkMutex_);
    if (!d_->renderer_ || !view)
        return kVideoFail;
    return d_->renderer_->Paint(painter, QRect(QPoint(0, 0), view->ClientSize()));
}

bool CVMR_Capture::PlaceVideo(IVideoView*)
{
    // Every paint fits the frame into the client area as it is then: there is nothing to position.
    std::lock_guard lock(d_->sinkMutex_);
    return d_->renderer_ != nullptr;
}

// The bitmap reaches the renderer only after every check has passed, so a failure leaves the
// overlay as it was before the call.
VideoResult CVMR_Capture::ShowAreaOverlay(IVideoView*, const MeasurementBox& box)
{
    std::lock_guard lock(d_->sinkMutex_);
    if (!d_->renderer_)
        return kVideoFail;
    std::int32_t width = 0;
    std::int32_t height = 0;
    if (VideoResult result = d_->renderer_->GetNativeVideoSize(width, height); Failed(result))
        return result;
    const auto isFile = [](const std::string& path) { return QFileInfo(QString::fromStdString(path)).isFile(); };
    const std::optional<std::string> found = FindAreaBitmap(d_->areaBitmapPath_, d_->areaDataFolders_, isFile);
    QImage area;
    // An empty result short-circuits before it is dereferenced. Naming the format makes Qt read
    // the file as BMP whatever its suffix says.
    if (!found || !area.load(QString::fromStdString(*found), "BMP")) {
        qCDebug(lcVideo, "measurement-area overlay: no readable %s", kAreaBitmapName);
        return kVideoFail;
    }
    const auto dest = OverlayRectangle(box, width, height);
    if (!dest)
        return kVideoFail;
    // Premultiplied pixels carry their colour already scaled by alpha: white at alpha 128 is
    // stored as 128, 128, 128.
    d_->renderer_->SetAlphaBitmap(area.convertToFormat(QImage::Format_ARGB32_Premultiplied), *dest, kOverlayOpacity);
    qCDebug(lcVideo, "measurement-area overlay %s over %.3f,%.3f to %.3f,%.3f of the picture", found->c_str(),
            dest->left, dest->top, dest->right, dest->bottom);
    return kVideoOk;
}

QImage CVMR_Capture::GetCurrentImage() const
{
    std::lock_guard lock(d_->sinkMutex_);
    // Without a renderer the caller gets a null QImage, which isNull() tells apart.
    return d_->renderer_ ? d_->renderer_->CurrentImage() : QImage();
}

std::vector<std::string> CVMR_Capture::DefaultDataFolders()
{
    std::vector<std::string> folders;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders.push_back(folder.toStdString());
    // applicationDirPath() needs an application object; without one it comes back empty and would
    // leave the bare path /../share. For a program in /opt/app/bin the folder added is
    // /opt/app/bin/../share, which is /opt/app/share.
    if (QCoreApplication::instance())
        folders.push_back((QCoreApplication::applicationDirPath() + "/../share").toStdString());
    return folders;
}
