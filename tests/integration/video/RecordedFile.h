/*
 * Decodes a recording through decodebin into an appsink that ignores the clock, so reading takes
 * decoding time rather than playing time. Samples are pulled one by one; the first gives the
 * format and rate, the timestamps give the length. A pipeline that can't be built yields the
 * defaults, with complete false.
 */
#pragma once

#include "GstRef.h"

#include <string>

// What a player finds in a recorded file, read back by GStreamer: its decoded frames, their
// format and the stream's length.
struct FileContents {
    int frames = 0;
    std::string format;
    std::string frameRate;  // as the file tells players, e.g. "30/1"
    // Spans first to last valid timestamp, without the last frame's own duration: 30 frames at 30
    // Hz give 29/30, about 0.97.
    double seconds = 0;
    bool complete = false;  // read to its end without an error
};

inline FileContents ReadBack(const std::string& path)
{
    FileContents contents;
    GError* error = nullptr;
    const std::string line = "filesrc location=\"" + path + "\" ! decodebin ! appsink name=out sync=false";
    GstElementRef pipeline(gst_parse_launch(line.c_str(), &error));
    // The parser can set an error and still return a pipeline, so the two are checked separately.
    if (error)
        g_error_free(error);
    if (!pipeline)
        return contents;
    GstElementRef sink = Adopt(gst_bin_get_by_name(GST_BIN(pipeline.get()), "out"));
    gst_element_set_state(pipeline.get(), GST_STATE_PLAYING);
    GstClockTime first = GST_CLOCK_TIME_NONE;
    GstClockTime last = 0;
    // Null means end of stream or five seconds without a sample; only the end-of-stream query
    // below tells them apart.
    while (GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink.get()), 5 * GST_SECOND)) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        if (GST_BUFFER_PTS_IS_VALID(buffer)) {
            if (!GST_CLOCK_TIME_IS_VALID(first))
                first = GST_BUFFER_PTS(buffer);
            last = GST_BUFFER_PTS(buffer);
        }
        if (contents.frames++ == 0) {
            GstStructure* caps = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
            if (const char* format = gst_structure_get_string(caps, "format"))
                contents.format = format;
            int numerator = 0;
            int denominator = 1;
            if (gst_structure_get_fraction(caps, "framerate", &numerator, &denominator))
                contents.frameRate = std::to_string(numerator) + "/" + std::to_string(denominator);
        }
        gst_sample_unref(sample);
    }
    // Must precede the change to NULL, since a stopped appsink also reports end of stream.
    contents.complete = gst_app_sink_is_eos(GST_APP_SINK(sink.get()));
    if (GST_CLOCK_TIME_IS_VALID(first))
        contents.seconds = static_cast<double>(last - first) / GST_SECOND;
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    return contents;
}

