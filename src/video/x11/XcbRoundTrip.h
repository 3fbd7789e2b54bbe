#pragma once

#include <xcb/xcb.h>

#include <cstdlib>
#include <optional>

// A round trip to the X display after the requests sent so far. The display handles requests in
// order: once the reply is here, every request before it is done (a put has read its shared
// memory, a window another connection made exists).
class XcbRoundTrip {
public:
    // Sends the round trip; one sent before and not waited for is forgotten.
    void Send(xcb_connection_t* connection)
    {
        if (cookie_)
            xcb_discard_reply(connection, cookie_->sequence);
        cookie_ = xcb_get_input_focus(connection);
    }

    // Returns once the display answered the last Send; at once when none is outstanding.
    void Wait(xcb_connection_t* connection)
    {
        if (!cookie_)
            return;
        std::free(xcb_get_input_focus_reply(connection, *cookie_, nullptr));
        cookie_.reset();
    }

    // Sends one and waits for it.
    static void Complete(xcb_connection_t* connection)
    {
        XcbRoundTrip trip;
        trip.Send(connection);
        trip.Wait(connection);
    }

private:
    std::optional<xcb_get_input_focus_cookie_t> cookie_;
};
