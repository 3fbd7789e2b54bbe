#pragma once

#include <gst/gst.h>

#include <optional>

// The running time of element's pipeline at this moment (its clock's time less its base time),
// for stamping a buffer as a live source would; none while the element has no clock.
inline std::optional<GstClockTime> RunningTimeNow(GstElement* element)
{
    GstClock* clock = element ? gst_element_get_clock(element) : nullptr;
    if (!clock)
        return std::nullopt;
    const GstClockTime now = gst_clock_get_time(clock);
    const GstClockTime base = gst_element_get_base_time(element);
    gst_object_unref(clock);
    return now > base ? now - base : 0;
}
