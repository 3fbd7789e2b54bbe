/*
 * Translates between GStreamer caps and Capability records in both directions.
 * CapabilitiesFromCaps walks the caps structures, keeps those with a known four-character code and
 * a fixed size, and turns the framerate field into frame intervals through RateBounds and
 * IntervalFromRate. CapsForCapability goes the other way and builds caps with a single structure
 * from a chosen capability. Rates and intervals are reciprocal, so the highest rate becomes the
 * shortest interval.
 */
#include "CapsCapabilities.h"

#include "FrameRates.h"
#include "RawVideoFormats.h"

#include <gst/video/video.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// A zero denominator yields 0.0, which RateBounds ignores because it takes positive rates only.
double FractionValue(const GValue* value)
{
    const int d = gst_value_get_fraction_denominator(value);
    return d ? static_cast<double>(gst_value_get_fraction_numerator(value)) / d : 0.0;
}

// Lowest and highest positive rate named by a framerate field.
bool RateBounds(const GValue* field, double& lowest, double& highest)
{
    lowest = std::numeric_limits<double>::max();
    highest = 0;
    auto take = [&](double rate) {
        if (rate > 0) {
            lowest = std::min(lowest, rate);
            highest = std::max(highest, rate);
        }
    };
    if (!field)
        return false;
    if (GST_VALUE_HOLDS_FRACTION(field))
        take(FractionValue(field));
    else if (GST_VALUE_HOLDS_FRACTION_RANGE(field)) {
        // A range contributes just its two ends; a lower end of 0/1 is dropped by take, so both
        // bounds then equal the upper end.
        take(FractionValue(gst_value_get_fraction_range_min(field)));
        take(FractionValue(gst_value_get_fraction_range_max(field)));
    } else if (GST_VALUE_HOLDS_LIST(field)) {
        for (guint i = 0; i < gst_value_list_get_size(field); ++i)
            if (const GValue* item = gst_value_list_get_value(field, i); GST_VALUE_HOLDS_FRACTION(item))
                take(FractionValue(item));
    }
    return highest > 0;
}

}  // namespace

std::vector<Capability> CapabilitiesFromCaps(const GstCaps* caps)
{
    std::vector<Capability> capabilities;
    if (!caps)
        return capabilities;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* structure = gst_caps_get_structure(caps, i);
        Capability capability;
        std::string fourCC;
        if (gst_structure_has_name(structure, "video/x-raw")) {
            const char* format = gst_structure_get_string(structure, "format");
            fourCC = format ? FourCCForRawFormat(format) : std::string();
        } else if (gst_structure_has_name(structure, "image/jpeg")) {
            fourCC = "MJPG";
        }
        int width = 0;
        int height = 0;
        // A structure is skipped when its code is unknown or when width or height is not a plain
        // integer: gst_structure_get_int fails on a range or a list.
        if (fourCC.empty() || !gst_structure_get_int(structure, "width", &width) ||
            !gst_structure_get_int(structure, "height", &height))
            continue;
        capability.subtype = MediaSubtype::FromFourCC(fourCC);
        capability.width = width;
        capability.height = height;
        double lowest = 30;
        double highest = 30;
        RateBounds(gst_structure_get_value(structure, "framerate"), lowest, highest);
        capability.minFrameInterval = IntervalFromRate(highest);
        capability.maxFrameInterval = IntervalFromRate(lowest);
        capability.avgTimePerFrame = capability.minFrameInterval;
        // Numbers the accepted structures, so a skipped one leaves no gap and the value equals the
        // index in the returned vector.
        capability.sourceStream = static_cast<std::int32_t>(capabilities.size());
        capabilities.push_back(capability);
    }
    return capabilities;
}

GstCapsRef CapsForCapability(const Capability& capability)
{
    const std::string fourCC = capability.subtype.FourCC();
    const char* gstFormat = RawFormatForFourCC(fourCC);
    GstStructure* structure = nullptr;
    if (gstFormat)
        structure = gst_structure_new("video/x-raw", "format", G_TYPE_STRING, gstFormat, nullptr);
    else if (fourCC == "MJPG")
        structure = gst_structure_new_empty("image/jpeg");
    else
        return GstCapsRef();
    // The sign of the height only tells the row order of a bitmap, so a stored height of -480 is
    // requested as 480.
    gst_structure_set(structure, "width", G_TYPE_INT, capability.width, "height", G_TYPE_INT,
                      std::abs(capability.height), nullptr);
    // Without a positive interval the framerate field stays out, and the caps do not restrict the
    // rate.
    if (capability.avgTimePerFrame > 0) {
        int numerator = 0;
        int denominator = 1;
        gst_util_double_to_fraction(RateFromInterval(capability.avgTimePerFrame), &numerator, &denominator);
        gst_structure_set(structure, "framerate", GST_TYPE_FRACTION, numerator, denominator, nullptr);
    }
    GstCaps* caps = gst_caps_new_empty();
    // The caps take over the structure here, so it must not be freed separately.
    gst_caps_append_structure(caps, structure);
    return GstCapsRef(caps);
}
