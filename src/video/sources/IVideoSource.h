#pragma once

#include "IRtspSourceControl.h"
#include "IStreamConfig.h"

// GLib headers use "signals" as a name, which Qt code defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

// A camera source in the graph: the network stream source or a local capture device.
// User-interface thread only.
class IVideoSource {
public:
    virtual ~IVideoSource() = default;
    // The element that represents the source in the graph (owned by the source).
    virtual GstElement* Element() = 0;
    virtual IStreamConfig* StreamConfig() = 0;  // none: the source offers no formats
    virtual IRtspSourceControl* RtspControl() { return nullptr; }
    // Connects the source's video output to downstream's sink pad, now or as soon as the output
    // appears. False when it cannot be connected.
    virtual bool ConnectTo(GstElement* downstream) = 0;
};
