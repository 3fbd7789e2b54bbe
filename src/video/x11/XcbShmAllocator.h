#pragma once

#include <gst/gst.h>
#include <xcb/shm.h>

#include <memory>

class XcbDisplay;

// A GStreamer allocator whose memory lies in shared-memory segments attached to an X display:
// frames decoded and converted into it can be put into a window as they are, without a copy
// (XcbVideoSurface::PresentAsIs). Each memory is one segment; the memory is mapped like any other
// (snapshots and Qt painting read it in place).
//
// Threading: allocation and freeing happen on GStreamer's threads; the xcb connection is
// thread-safe.

// A new allocator on display (one reference; release with gst_object_unref). Null when the
// display has no usable connection.
GstAllocator* NewXcbShmAllocator(std::shared_ptr<XcbDisplay> display);

// The segment memory of allocator holds, and where the memory's bytes begin in it. False when
// memory comes from another allocator.
bool XcbShmSegmentOf(GstAllocator* allocator, GstMemory* memory, xcb_shm_seg_t& segment, std::uint32_t& offset);
