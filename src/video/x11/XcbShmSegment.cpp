/*
 * Makes a private System V segment, maps it here and has the X display attach it, undoing the
 * earlier steps when a later one fails.
 */
#include "XcbShmSegment.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

std::optional<XcbShmSegment> AttachShmSegment(xcb_connection_t* connection, std::size_t bytes)
{
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0)
        return std::nullopt;
    void* data = shmat(id, nullptr, 0);
    if (data == reinterpret_cast<void*>(-1)) {
        shmctl(id, IPC_RMID, nullptr);
        return std::nullopt;
    }
    const xcb_shm_seg_t segment = xcb_generate_id(connection);
    // The display only reads the pixels.
    xcb_generic_error_t* error = xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 1));
    // The checked request has waited for the display's answer, so the removal mark cannot get
    // ahead of the attach, which some systems refuse on a marked segment. It is set on failure
    // too: the shmdt below then frees the segment.
    shmctl(id, IPC_RMID, nullptr);
    if (error) {
        std::free(error);
        shmdt(data);
        return std::nullopt;
    }
    return XcbShmSegment{data, segment};
}

void DetachShmSegment(xcb_connection_t* connection, const XcbShmSegment& segment)
{
    xcb_shm_detach(connection, segment.id);
    xcb_flush(connection);
    shmdt(segment.data);
}
