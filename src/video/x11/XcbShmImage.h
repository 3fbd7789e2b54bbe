#pragma once

#include "XcbRoundTrip.h"
#include "XcbShmSegment.h"

#include <QImage>
#include <QSize>

#include <memory>

// A picture in memory shared with the X display (MIT-SHM): the display reads the pixels straight
// from our memory, so putting a picture costs one small request instead of sending its bytes.
// The memory is the display's to read from PutTo until WaitUntilRead returns.
//
// Threading: one thread at a time (the surface's lock).
class XcbShmImage {
public:
    // Null when the segment cannot be made or the display cannot attach it (a display on another
    // machine, or one without access to our shared memory).
    static std::unique_ptr<XcbShmImage> Create(xcb_connection_t* connection, QSize size);
    ~XcbShmImage();
    XcbShmImage(const XcbShmImage&) = delete;
    XcbShmImage& operator=(const XcbShmImage&) = delete;

    QSize Size() const { return size_; }
    // The pixels to paint into (QImage::Format_RGB32, valid while this object lives). Call
    // WaitUntilRead first when a picture was put.
    QImage Pixels();
    // Puts the whole picture at the top-left corner of drawable and sends it off.
    void PutTo(xcb_drawable_t drawable, xcb_gcontext_t gc, std::uint8_t depth);
    // Returns once the display has read the last picture put.
    void WaitUntilRead();

private:
    XcbShmImage(xcb_connection_t* connection, QSize size, XcbShmSegment segment);

    xcb_connection_t* connection_;
    QSize size_;
    XcbShmSegment segment_;
    XcbRoundTrip putRead_;  // sent after the last put
};
