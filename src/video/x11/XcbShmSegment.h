#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <optional>

// A System V shared-memory segment mapped here and attached to the X display for reading. It is
// marked for removal as soon as it is attached, so that it goes when both sides let go of it,
// even if the program is killed.
struct XcbShmSegment {
    void* data = nullptr;  // page-aligned
    xcb_shm_seg_t id = 0;
};

// Nothing when the segment cannot be made or the display cannot attach it (a display on another
// machine, or one without access to our shared memory).
std::optional<XcbShmSegment> AttachShmSegment(xcb_connection_t* connection, std::size_t bytes);
void DetachShmSegment(xcb_connection_t* connection, const XcbShmSegment& segment);
