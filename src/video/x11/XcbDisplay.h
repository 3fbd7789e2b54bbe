#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>

// A connection of our own to the X display the program shows on, for drawing video pictures from
// a streaming thread. Qt's connection belongs to Qt's threads and reports our errors as its own;
// an X window can be drawn on from any connection. xcb connections are thread-safe; the owner
// still serialises whole pictures (XcbVideoSurface).
class XcbDisplay {
public:
    // Null when no display answers or it lacks the shared-memory extension.
    static std::unique_ptr<XcbDisplay> Connect(const char* displayName = nullptr);
    ~XcbDisplay();
    XcbDisplay(const XcbDisplay&) = delete;
    XcbDisplay& operator=(const XcbDisplay&) = delete;

    xcb_connection_t* Connection() const { return connection_; }

    // Depth of window when pictures of 32-bit pixels 0xffRRGGBB in the machine's byte order
    // (QImage::Format_RGB32) can be put into it as they are, else 0.
    std::uint8_t Rgb32DepthOf(xcb_window_t window) const;

    // Reads what the display sent back. False when it reported an error or the connection broke.
    bool TakeErrors();

private:
    explicit XcbDisplay(xcb_connection_t* opened) : connection_(opened) {}

    xcb_connection_t* connection_;
};
