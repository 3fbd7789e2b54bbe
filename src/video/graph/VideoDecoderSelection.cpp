/*
 * Makes a decoder element by trying factories in turn, and records which one was taken and which
 * hardware ones failed. MakeVideoDecoder gets its candidates from the GStreamer registry, lets
 * DecoderTrialOrder put them in order with the software decoder, and opens a hardware decoder once
 * before accepting it. DescribeVideoDecoder turns that record into text. GStreamer must be
 * initialised first.
 */
#include "VideoDecoderSelection.h"

#include <cstdlib>
#include <cstring>

std::vector<DecoderCandidate> VideoDecodersFor(const char* capsText)
{
    std::vector<DecoderCandidate> candidates;
    GstCapsRef caps(gst_caps_from_string(capsText));
    if (!caps)
        return candidates;
    // GST_RANK_NONE is the lowest bound, so decoders that automatic plugging would pass over are
    // listed too; their rank goes along with each candidate.
    GList* decoders = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO, GST_RANK_NONE);
    // FALSE asks only that the caps intersect: a sink that accepts some H.264 profiles still
    // matches a plain "video/x-h264".
    GList* accepting = gst_element_factory_list_filter(decoders, caps.get(), GST_PAD_SINK, FALSE);
    for (GList* item = accepting; item; item = item->next) {
        auto* factory = static_cast<GstElementFactory*>(item->data);
        const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
        candidates.push_back({GST_OBJECT_NAME(factory), klass ? klass : "",
                              gst_plugin_feature_get_rank(GST_PLUGIN_FEATURE(factory))});
    }
    // Both lists hold references to their factories, so they are freed only after the loop has
    // read the names and ranks.
    gst_plugin_feature_list_free(accepting);
    gst_plugin_feature_list_free(decoders);
    return candidates;
}

bool HardwareDecodingAllowed()
{
    const char* setting = std::getenv("VEXO_HARDWARE_DECODING");
    // Only the exact text "0" switches hardware off; an unset variable, an empty one or "false"
    // leaves it on.
    return !setting || std::strcmp(setting, "0") != 0;
}

namespace {

// Opens the hardware (NULL -> READY) and closes it again: the graph opens it for good when it
// starts. False when the device or its driver is missing.
bool Starts(GstElement* decoder)
{
    const bool started = gst_element_set_state(decoder, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    // Done after a failure too, because GStreamer requires an element to be in NULL when its last
    // reference is dropped.
    gst_element_set_state(decoder, GST_STATE_NULL);
    return started;
}

}  // namespace

MadeVideoDecoder MakeVideoDecoder(const char* capsText, const std::string& softwareDecoder, const char* elementName)
{
    MadeVideoDecoder made;
    const bool hardwareAllowed = HardwareDecodingAllowed();
    const std::vector<DecoderCandidate> candidates =
        hardwareAllowed ? VideoDecodersFor(capsText) : std::vector<DecoderCandidate>{};
    for (const std::string& name : DecoderTrialOrder(candidates, softwareDecoder, hardwareAllowed)) {
        const bool hardware = name != softwareDecoder;
        GstElementRef element = MakeElement(name.c_str(), elementName);
        // The software decoder only has to be makeable; the trial opening is for hardware, whose
        // factory can exist without a working device.
        if (!element || (hardware && !Starts(element.get()))) {
            // Only hardware names are kept, since the list serves to explain why software was used
            // in the end.
            if (hardware)
                made.refused.push_back(name);
            continue;
        }
        made.element = std::move(element);
        made.factory = name;
        made.hardware = hardware;
        break;
    }
    return made;
}

std::string DescribeVideoDecoder(const MadeVideoDecoder& made, const char* coding)
{
    if (!made.element)
        return std::string("video decoder for ") + coding + ": none (GStreamer chooses)";
    std::string line = std::string("video decoder for ") + coding + ": " + made.factory;
    if (made.hardware)
        return line + " (hardware)";
    line += " (software";
    // Tested before the empty list: with hardware switched off nothing is tried, so refused is
    // empty then too and the next branch would give the wrong reason.
    if (!HardwareDecodingAllowed())
        line += "; hardware decoding off: VEXO_HARDWARE_DECODING=0";
    else if (made.refused.empty())
        line += "; GStreamer offers no hardware decoder for it";
    else {
        line += "; hardware decoders that did not start:";
        for (const std::string& name : made.refused)
            line += " " + name;
    }
    return line + ")";
}
