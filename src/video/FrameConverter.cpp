/*
 * Wraps FrameConversion in a GStreamer video filter element. Caps negotiation runs through
 * TransformCaps, after which SetInfo configures the conversion and TransformFrame applies it to
 * the mapped frames. The conversion object is attached by MakeFrameConverter after construction
 * and deleted in Finalize; the callbacks use it without a null check, so elements have to be made
 * through that function.
 */
#include "FrameConverter.h"

#include "FrameConversion.h"

#include <memory>

#pragma push_macro("signals")
#undef signals
#include <gst/video/gstvideofilter.h>
#pragma pop_macro("signals")

// GObject casts between the instance and its parent by address, so the parent must stay the first
// member.
struct VexoFrameConverter {
    GstVideoFilter parent;
    FrameConversion* conversion;  // made with the element
};

struct VexoFrameConverterClass {
    GstVideoFilterClass parentClass;
};

G_DEFINE_TYPE(VexoFrameConverter, vexo_frame_converter, GST_TYPE_VIDEO_FILTER)

namespace {

VexoFrameConverter* Self(gpointer object)
{
    return reinterpret_cast<VexoFrameConverter*>(object);
}

bool IsSystemMemory(const GstCapsFeatures* features)
{
    return !features || gst_caps_features_is_any(features) ||
           gst_caps_features_is_equal(features, GST_CAPS_FEATURES_MEMORY_SYSTEM_MEMORY);
}

// caps with what the conversion changes (format, matrix, chroma siting) left open.
GstCaps* WithoutFormat(GstCaps* caps)
{
    // Works on copies, since the structures belong to caps. The merge takes over both the copied
    // structure and the copied features, so neither is freed here.
    GstCaps* open = gst_caps_new_empty();
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstCapsFeatures* features = gst_caps_get_features(caps, i);
        // The frames are read and written through the CPU, so caps that ask for another kind of
        // memory are dropped.
        if (!IsSystemMemory(features))
            continue;
        GstStructure* structure = gst_structure_copy(gst_caps_get_structure(caps, i));
        gst_structure_remove_fields(structure, "format", "colorimetry", "chroma-site", nullptr);
        open = gst_caps_merge_structure_full(open, structure, features ? gst_caps_features_copy(features) : nullptr);
    }
    return open;
}

GstCaps* TransformCaps(GstBaseTransform* transform, GstPadDirection direction, GstCaps* caps, GstCaps* filter)
{
    // Answers which caps the other pad can have. For I420 at 640x480 on the sink pad, the format
    // is removed and the source template puts BGRx in its place, leaving BGRx at 640x480. Asked
    // from the source pad, the same steps give any raw format at 640x480.
    GstCaps* open = WithoutFormat(caps);
    GstPad* otherPad = direction == GST_PAD_SINK ? transform->srcpad : transform->sinkpad;
    GstCaps* otherTemplate = gst_pad_get_pad_template_caps(otherPad);
    GstCaps* result = gst_caps_intersect_full(open, otherTemplate, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(otherTemplate);
    gst_caps_unref(open);
    if (filter) {
        // With the filter as first operand, the result keeps the filter's order of preference.
        GstCaps* filtered = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
        gst_caps_unref(result);
        result = filtered;
    }
    return result;
}

gboolean SetInfo(GstVideoFilter* filter, GstCaps*, GstVideoInfo* in, GstCaps*, GstVideoInfo* out)
{
    return Self(filter)->conversion->Configure(*in, *out);
}

GstFlowReturn TransformFrame(GstVideoFilter* filter, GstVideoFrame* in, GstVideoFrame* out)
{
    return Self(filter)->conversion->Convert(*in, *out);
}

// Every frame that arrives, also those passed through untouched, counts as received.
void BeforeTransform(GstBaseTransform* transform, GstBuffer*)
{
    Self(transform)->conversion->CountFrame();
}

void Finalize(GObject* object)
{
    delete Self(object)->conversion;
    Self(object)->conversion = nullptr;
    // The parent goes last: its finalize ends the object's life, so the conversion must be deleted
    // before it.
    G_OBJECT_CLASS(vexo_frame_converter_parent_class)->finalize(object);
}

}  // namespace

static void vexo_frame_converter_class_init(VexoFrameConverterClass* klass)
{
    G_OBJECT_CLASS(klass)->finalize = &Finalize;
    auto* elementClass = GST_ELEMENT_CLASS(klass);
    gst_element_class_set_static_metadata(elementClass, "Frame converter", "Filter/Converter/Video",
                                          "Converts raw video to BGRx for the video view", "VEXO");
    const GstCapsRef anyRaw(gst_caps_from_string(GST_VIDEO_CAPS_MAKE(GST_VIDEO_FORMATS_ALL)));
    const GstCapsRef bgrx(gst_caps_from_string(GST_VIDEO_CAPS_MAKE("BGRx")));
    gst_element_class_add_pad_template(elementClass,
                                       gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, anyRaw.get()));
    gst_element_class_add_pad_template(elementClass,
                                       gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, bgrx.get()));
    auto* transformClass = GST_BASE_TRANSFORM_CLASS(klass);
    transformClass->transform_caps = &TransformCaps;
    // With equal caps on both pads the base class hands the buffer on without calling
    // TransformFrame, which is how BGRx passes unconverted.
    transformClass->passthrough_on_same_caps = TRUE;
    transformClass->before_transform = &BeforeTransform;
    auto* filterClass = GST_VIDEO_FILTER_CLASS(klass);
    filterClass->set_info = &SetInfo;
    filterClass->transform_frame = &TransformFrame;
}

static void vexo_frame_converter_init(VexoFrameConverter* self)
{
    self->conversion = nullptr;
}

GstElementRef MakeFrameConverter(const char* name, std::shared_ptr<ThermalView> thermal)
{
    auto* element = static_cast<GstElement*>(g_object_new(vexo_frame_converter_get_type(), nullptr));
    // Makes the floating reference an ordinary one, so that adding the element to a bin takes a
    // further reference instead of this one.
    gst_object_ref_sink(element);
    if (name)
        gst_object_set_name(GST_OBJECT(element), name);
    Self(element)->conversion = new FrameConversion(std::move(thermal));
    return GstElementRef(element);
}
