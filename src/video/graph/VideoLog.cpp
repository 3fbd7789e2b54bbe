#include "VideoLog.h"

#include <gst/gst.h>

#include <cstdlib>
#include <mutex>

Q_LOGGING_CATEGORY(lcVideo, "vexo.video", QtWarningMsg)

namespace {

void ForwardToCategory(GstDebugCategory* category, GstDebugLevel level, const gchar* file, const gchar*,
                       gint line, GObject* object, GstDebugMessage* message, gpointer)
{
    if (level > GST_LEVEL_WARNING)
        return;
    const gchar* text = gst_debug_message_get(message);
    const char* objectName = object && GST_IS_OBJECT(object) && GST_OBJECT_NAME(object) ? GST_OBJECT_NAME(object) : "";
    const char* categoryName = category ? gst_debug_category_get_name(category) : "";
    // What matters to the operator reaches the window through the graph's bus (errors, a lost
    // stream); the element's own account of it is diagnostics. Errors show by default, warnings
    // (a late packet, a renegotiation, a camera's odd SDP) with --verbose.
    if (level == GST_LEVEL_ERROR)
        qCWarning(lcVideo, "GStreamer %s %s %s:%d: %s", categoryName, objectName, file, line, text ? text : "");
    else
        qCInfo(lcVideo, "GStreamer %s %s %s:%d: %s", categoryName, objectName, file, line, text ? text : "");
}

}  // namespace

void RouteGStreamerLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char* userLevels = std::getenv("GST_DEBUG");
        if (!userLevels || !*userLevels) {
            gst_debug_remove_log_function(gst_debug_log_default);
            gst_debug_set_default_threshold(GST_LEVEL_WARNING);
        }
        gst_debug_add_log_function(ForwardToCategory, nullptr, nullptr);
    });
}
