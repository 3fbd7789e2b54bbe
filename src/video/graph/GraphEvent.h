#pragma once

#include <string>

// One event of a running graph, taken off its bus: what happened and, for errors and warnings,
// GStreamer's reason. A plain value, so that it can cross from a streaming thread to the
// user-interface thread without holding anything of the graph.
struct GraphEvent {
    enum class Kind { Error, Warning, EndOfStream };

    Kind kind = Kind::Error;
    std::string source;  // name of the element that posted it
    std::string text;    // GStreamer's message for people (errors and warnings)
    std::string debug;   // GStreamer's detail for developers
    int resourceError = 0;  // GstResourceError code for errors of the resource domain, else 0
};
