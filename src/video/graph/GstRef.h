#pragma once

// Owning smart pointers for GStreamer references. Every counted GStreamer reference the video
// code keeps lives in one of these; floating references of new elements are taken over here
// once (MakeElement), so adding an element to a bin never steals the reference we hold.

// GLib headers use "signals" as a name, which Qt code defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/rtsp/gstrtspconnection.h>
#include <gst/rtsp/gstrtspurl.h>
#include <gst/sdp/sdp.h>
#pragma pop_macro("signals")

#include <memory>

struct GstObjectUnref {
    void operator()(gpointer object) const noexcept { gst_object_unref(object); }
};
struct GstCapsUnref {
    void operator()(GstCaps* caps) const noexcept { gst_caps_unref(caps); }
};
struct GstBufferUnref {
    void operator()(GstBuffer* buffer) const noexcept { gst_buffer_unref(buffer); }
};
struct GstSampleUnref {
    void operator()(GstSample* sample) const noexcept { gst_sample_unref(sample); }
};
struct GstRtspUrlFree {
    void operator()(GstRTSPUrl* url) const noexcept { gst_rtsp_url_free(url); }
};
struct GstRtspConnectionFree {
    void operator()(GstRTSPConnection* connection) const noexcept { gst_rtsp_connection_free(connection); }
};
struct GstRtspMessageFree {
    void operator()(GstRTSPMessage* message) const noexcept { gst_rtsp_message_free(message); }
};

template <typename T>
using GstObjectRef = std::unique_ptr<T, GstObjectUnref>;
using GstElementRef = GstObjectRef<GstElement>;
using GstPadRef = GstObjectRef<GstPad>;
using GstBusRef = GstObjectRef<GstBus>;
using GstCapsRef = std::unique_ptr<GstCaps, GstCapsUnref>;
using GstSampleRef = std::unique_ptr<GstSample, GstSampleUnref>;
using GstBufferRef = std::unique_ptr<GstBuffer, GstBufferUnref>;
using GstRtspUrlRef = std::unique_ptr<GstRTSPUrl, GstRtspUrlFree>;
using GstRtspConnectionRef = std::unique_ptr<GstRTSPConnection, GstRtspConnectionFree>;
using GstRtspMessageRef = std::unique_ptr<GstRTSPMessage, GstRtspMessageFree>;

// A new element of the named factory, its floating reference sunk into the returned owner.
// Empty when the factory is not installed.
inline GstElementRef MakeElement(const char* factory, const char* name = nullptr)
{
    GstElement* element = gst_element_factory_make(factory, name);
    if (element)
        gst_object_ref_sink(element);
    return GstElementRef(element);
}

// A further counted reference to an object someone else holds.
template <typename T>
GstObjectRef<T> AddRef(T* object)
{
    return GstObjectRef<T>(object ? static_cast<T*>(gst_object_ref(object)) : nullptr);
}

// Takes over a reference the caller was given (transfer full).
template <typename T>
GstObjectRef<T> Adopt(T* object)
{
    return GstObjectRef<T>(object);
}
