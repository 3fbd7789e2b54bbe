/*
 * Opens a separate connection to the X display, tells whether a window takes 32-bit RGB pixels as
 * they lie in memory, and collects the errors sent back. Connect hands out an object only after
 * the shared-memory extension has answered. The window check compares the window's depth and
 * visual with the formats in the display's setup data.
 */
#include "XcbDisplay.h"

#include <xcb/shm.h>

#include <bit>
#include <cstdlib>

namespace {

// Frees an xcb reply (malloc'd by xcb) when it goes.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The first visual with this id decides; an id that is not listed counts as unsuitable.
bool IsRgb32Visual(const xcb_setup_t* setup, xcb_visualid_t visual)
{
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens))
        for (auto depths = xcb_screen_allowed_depths_iterator(screens.data); depths.rem; xcb_depth_next(&depths))
            for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals))
                if (visuals.data->visual_id == visual)
                    return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           visuals.data->red_mask == 0xff0000 && visuals.data->green_mask == 0xff00 &&
                           visuals.data->blue_mask == 0xff;
    return false;
}

// Depth is not storage size: pixels of depth 24 may take 24 or 32 bits. Returns 0 for a depth the
// display does not list.
std::uint8_t BitsPerPixelOfDepth(const xcb_setup_t* setup, std::uint8_t depth)
{
    for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem; xcb_format_next(&formats))
        if (formats.data->depth == depth)
            return formats.data->bits_per_pixel;
    return 0;
}

}  // namespace

std::unique_ptr<XcbDisplay> XcbDisplay::Connect(const char* displayName)
{
    xcb_connection_t* opened = xcb_connect(displayName, nullptr);
    // Owned before the error test, because xcb_connect returns a connection object even on failure
    // and that must be disconnected too; the destructor does so on the early returns.
    std::unique_ptr<XcbDisplay> display(new XcbDisplay(opened));
    if (xcb_connection_has_error(opened))
        return nullptr;
    Reply<xcb_shm_query_version_reply_t> shm(
        xcb_shm_query_version_reply(opened, xcb_shm_query_version(opened), nullptr));
    if (!shm)
        return nullptr;
    return display;
}

XcbDisplay::~XcbDisplay()
{
    xcb_disconnect(connection_);
}

std::uint8_t XcbDisplay::Rgb32DepthOf(xcb_window_t window) const
{
    // Waits for the display. An error, such as a window that no longer exists, gives a null reply
    // here and does not reach the queue TakeErrors reads.
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr));
    if (!geometry || !attributes)
        return 0;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Pixels travel as the machine holds them in memory; the display must read them that way.
    const bool sameByteOrder = setup->image_byte_order == (std::endian::native == std::endian::little
                                                               ? XCB_IMAGE_ORDER_LSB_FIRST
                                                               : XCB_IMAGE_ORDER_MSB_FIRST);
    const bool rgb32 = (geometry->depth == 24 || geometry->depth == 32) &&
                       BitsPerPixelOfDepth(setup, geometry->depth) == 32 &&
                       IsRgb32Visual(setup, attributes->visual);
    if (!sameByteOrder || !rgb32)
        return 0;
    return geometry->depth;
}

bool XcbDisplay::TakeErrors()
{
    bool clean = xcb_connection_has_error(connection_) == 0;
    // Runs on after an error until the queue is empty, so errors already queued are not charged to
    // the next call. Other events are dropped.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Response type 0 marks an error in the X protocol.
        if (event->response_type == 0)
            clean = false;
        std::free(event);
    }
    return clean;
}
