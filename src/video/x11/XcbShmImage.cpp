/*
 * Keeps one picture's pixels in a shared-memory segment mapped by this process and the X display.
 * A caller makes it with Create, paints through Pixels and sends it with PutTo; before painting
 * again it must call WaitUntilRead, since the display may still be reading the same bytes. The
 * destructor does that wait itself before it lets the segment go.
 */
#include "XcbShmImage.h"

namespace {
constexpr int kBytesPerPixel = 4;
constexpr int kMaxSide = 32767;
}

std::unique_ptr<XcbShmImage> XcbShmImage::Create(xcb_connection_t* connection, QSize size)
{
    // X sizes are 16-bit.
    if (size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide)
        return nullptr;
    // Rows are packed without padding: 640 x 480 takes 1228800 bytes. Both sides are widened
    // before multiplying, because the largest size allowed above would overflow an int.
    const auto bytes = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * kBytesPerPixel;
    const std::optional<XcbShmSegment> segment = AttachShmSegment(connection, bytes);
    if (!segment)
        return nullptr;
    return std::unique_ptr<XcbShmImage>(new XcbShmImage(connection, size, *segment));
}

XcbShmImage::XcbShmImage(xcb_connection_t* opened, QSize pictureSize, XcbShmSegment attached)
    : connection_(opened), size_(pictureSize), segment_(attached)
{
}

XcbShmImage::~XcbShmImage()
{
    WaitUntilRead();
    DetachShmSegment(connection_, segment_);
}

QImage XcbShmImage::Pixels()
{
    return QImage(static_cast<uchar*>(segment_.data), size_.width(), size_.height(), size_.width() * kBytesPerPixel,
                  QImage::Format_RGB32);
}

void XcbShmImage::PutTo(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t depth)
{
    const auto width = static_cast<std::uint16_t>(size_.width());
    const auto height = static_cast<std::uint16_t>(size_.height());
    xcb_shm_put_image(connection_, drawable, gc, width, height, 0, 0, width, height, 0, 0, depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_.id, 0);
    // X handles the requests of one connection in order, so the answer to a round trip sent after
    // the put shows that the put was processed.
    putRead_.Send(connection_);
    xcb_flush(connection_);
}

void XcbShmImage::WaitUntilRead()
{
    putRead_.Wait(connection_);
}
