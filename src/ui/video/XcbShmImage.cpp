#include "XcbShmImage.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace {
constexpr int kBytesPerPixel = 4;
constexpr int kMaxSide = 32767;
}

std::unique_ptr<XcbShmImage> XcbShmImage::Create(xcb_connection_t* connection, QSize size)
{
    // X sizes are 16-bit.
    if (size.isEmpty() || size.width() > kMaxSide || size.height() > kMaxSide)
        return nullptr;
    const auto bytes = static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * kBytesPerPixel;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return nullptr;
    void* memory = shmat(id, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return nullptr;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // The display only reads the pixels.
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 1));
    // Marked for removal at once: the segment goes when both sides have let go of it, even if
    // the program is killed.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(memory);
        return nullptr;
    }
    return std::unique_ptr<XcbShmImage>(new XcbShmImage(connection, size, memory, segment));
}

XcbShmImage::XcbShmImage(xcb_connection_t* opened, QSize pictureSize, void* pixels, xcb_shm_seg_t attached)
    : connection(opened), size(pictureSize), memory(pixels), segment(attached)
{
}

XcbShmImage::~XcbShmImage()
{
    WaitUntilRead();
    xcb_shm_detach(connection, segment);
    xcb_flush(connection);
    shmdt(memory);
}

QImage XcbShmImage::Pixels()
{
    return QImage(static_cast<uchar*>(memory), size.width(), size.height(), size.width() * kBytesPerPixel,
                  QImage::Format_RGB32);
}

void XcbShmImage::PutTo(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t depth)
{
    const auto width = static_cast<std::uint16_t>(size.width());
    const auto height = static_cast<std::uint16_t>(size.height());
    xcb_shm_put_image(connection, drawable, gc, width, height, 0, 0, width, height, 0, 0, depth,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment, 0);
    pendingRead = xcb_get_input_focus(connection);
    xcb_flush(connection);
}

void XcbShmImage::WaitUntilRead()
{
    if (!pendingRead)
        return;
    // Requests are handled in order: once this reply is here, the put before it is done.
    std::free(xcb_get_input_focus_reply(connection, *pendingRead, nullptr));
    pendingRead.reset();
}
