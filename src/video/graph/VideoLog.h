#pragma once

#include <QLoggingCategory>

// Diagnostic category of the video graphs: "vexo.video". GStreamer's own warnings and errors
// arrive here too (RouteGStreamerLog): its errors as warnings, its warnings as information.
// Warnings and above show by default; information and debug messages with
// QT_LOGGING_RULES="vexo.video.debug=true" or --verbose.
Q_DECLARE_LOGGING_CATEGORY(lcVideo)

// Sends GStreamer's warnings and errors into vexo.video instead of GStreamer's own printer.
// Safe to call many times; call after gst_init(). With GST_DEBUG set by the user, GStreamer's
// printer stays as the user asked and vexo.video gets the warnings and errors besides.
// Threading: any thread; the messages come from GStreamer's streaming threads.
void RouteGStreamerLog();
