/*
 * Connects GStreamer's sink and overlay callbacks to the CVideoRenderer that each element instance
 * owns. Class init installs the callbacks for the type, instance init makes the renderer, and the
 * callbacks find it again through RendererOf. Caps, allocation queries and buffers arrive through
 * the base class's virtual methods, the window through the overlay interface. State changes frame
 * the renderer's work: Started comes before the element goes to READY, Stopped after it has come
 * down.
 */
#include "VideoSinkElement.h"

#include "CVideoRenderer.h"

#include <mutex>

#pragma push_macro("signals")
#undef signals
#include <gst/video/gstvideosink.h>
#include <gst/video/videooverlay.h>
#pragma pop_macro("signals")

struct VexoVideoSink {
    GstVideoSink parent;
    CVideoRenderer* renderer;  // made with the element
};

struct VexoVideoSinkClass {
    GstVideoSinkClass parentClass;
};

static void vexo_video_sink_overlay_init(GstVideoOverlayInterface* iface);

// The macro also generates vexo_video_sink_get_type and vexo_video_sink_parent_class, on which the
// chained calls and the type check below rely.
G_DEFINE_TYPE_WITH_CODE(VexoVideoSink, vexo_video_sink, GST_TYPE_VIDEO_SINK,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_VIDEO_OVERLAY, vexo_video_sink_overlay_init))

namespace {

// The cast holds because parent is the first member, so the sink, element and overlay pointers all
// have the instance's own address.
CVideoRenderer& RendererOf(gpointer object)
{
    return *reinterpret_cast<VexoVideoSink*>(object)->renderer;
}

gboolean SetCaps(GstBaseSink* sink, GstCaps* caps)
{
    return RendererOf(sink).SetCaps(caps) ? TRUE : FALSE;
}

gboolean ProposeAllocation(GstBaseSink* sink, GstQuery* query)
{
    RendererOf(sink).ProposeAllocation(query);
    return TRUE;
}

// Every frame that reaches the sink, also one the clock makes too late to show, is received.
GstFlowReturn Prepare(GstBaseSink* sink, GstBuffer*)
{
    RendererOf(sink).FrameReceived();
    return GST_FLOW_OK;
}

GstFlowReturn ShowFrame(GstVideoSink* sink, GstBuffer* buffer)
{
    return RendererOf(sink).ShowFrame(buffer);
}

GstStateChangeReturn ChangeState(GstElement* element, GstStateChange transition)
{
    if (transition == GST_STATE_CHANGE_NULL_TO_READY)
        RendererOf(element).Started();
    // On the way down the base class deactivates the pad first, so the streaming thread has left
    // ShowFrame by the time Stopped is called. Stopped gets true only for the step to NULL.
    const GstStateChangeReturn result =
        GST_ELEMENT_CLASS(vexo_video_sink_parent_class)->change_state(element, transition);
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
        RendererOf(element).Stopped(false);
    else if (transition == GST_STATE_CHANGE_READY_TO_NULL)
        RendererOf(element).Stopped(true);
    return result;
}

void SetWindowHandle(GstVideoOverlay* overlay, guintptr handle)
{
    RendererOf(overlay).SetWindowHandle(handle);
}

void SetRenderRectangle(GstVideoOverlay* overlay, gint, gint, gint width, gint height)
{
    RendererOf(overlay).SetRenderRectangle(width, height);
}

void Expose(GstVideoOverlay* overlay)
{
    RendererOf(overlay).Expose();
}

void Finalize(GObject* object)
{
    // The renderer goes first: the parent's finalize has to come last, as the instance is not to
    // be used after it.
    delete reinterpret_cast<VexoVideoSink*>(object)->renderer;
    reinterpret_cast<VexoVideoSink*>(object)->renderer = nullptr;
    G_OBJECT_CLASS(vexo_video_sink_parent_class)->finalize(object);
}

}  // namespace

static void vexo_video_sink_overlay_init(GstVideoOverlayInterface* iface)
{
    iface->set_window_handle = &SetWindowHandle;
    iface->set_render_rectangle = &SetRenderRectangle;
    iface->expose = &Expose;
}

static void vexo_video_sink_class_init(VexoVideoSinkClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = &Finalize;
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(elementClass, "Video renderer", "Sink/Video",
                                          "Converts raw video to BGRx and shows it in a window", "VEXO");
    const GstCapsRef anyRaw(gst_caps_from_string(GST_VIDEO_CAPS_MAKE(GST_VIDEO_FORMATS_ALL)));
    // GstBaseSink makes its pad from the class's template named "sink", so the template must be in
    // place before the first instance is made.
    gst_element_class_add_pad_template(elementClass,
                                       gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, anyRaw.get()));
    elementClass->change_state = &ChangeState;
    auto* baseSinkClass = GST_BASE_SINK_CLASS(klass);
    baseSinkClass->set_caps = &SetCaps;
    baseSinkClass->propose_allocation = &ProposeAllocation;
    baseSinkClass->prepare = &Prepare;
    GST_VIDEO_SINK_CLASS(klass)->show_frame = &ShowFrame;
}

static void vexo_video_sink_init(VexoVideoSink* self)
{
    self->renderer = new CVideoRenderer(GST_ELEMENT(self));
    // Frames are shown as they come or on the clock, never dropped by lateness (a live camera's
    // frames are all late by the network's delay) and no last sample kept (the renderer keeps
    // the newest frame itself).
    g_object_set(self, "qos", FALSE, "max-lateness", G_GINT64_CONSTANT(-1), "enable-last-sample", FALSE, nullptr);
}

void RegisterVideoSinkElement()
{
    static std::once_flag registered;
    std::call_once(registered, [] {
        // With no plugin given, the factory belongs to this process alone; GST_RANK_NONE keeps
        // autoplugging from picking it.
        gst_element_register(nullptr, kVideoSinkFactory, GST_RANK_NONE, vexo_video_sink_get_type());
    });
}

CVideoRenderer* RendererOfVideoSink(GstElement* element)
{
    // Checked before the cast, because another element type has no renderer at that place in
    // memory. The pointer returned stays owned by the element.
    if (!element || !G_TYPE_CHECK_INSTANCE_TYPE(element, vexo_video_sink_get_type()))
        return nullptr;
    return reinterpret_cast<VexoVideoSink*>(element)->renderer;
}
