#pragma once

#include "GstRef.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// The demuxed tracks of a recording of counts, as the reader tells them apart.
// The 16-bit counts: the FFV1 track, chosen by its caps, since a recording may also hold a
// coloured picture track (VP8), and that one comes first.
inline constexpr const char* kCountsKind = "video/x-ffv";
bool IsVideoPad(GstPad* pad);
// The media type of a demuxed pad ("video/x-ffv"); empty when it has no caps yet.
std::string PadKind(GstPad* pad);
bool IsCountsPad(GstPad* pad);
// filesrc ! matroskademux, the demuxer's pads handled by onPad (its "pad-added").
GstElementRef DemuxPipeline(const std::string& path, GCallback onPad, gpointer data);

// One pipeline that decodes a recording's counts track: filesrc ! matroskademux ! avdec_ffv1 !
// appsink, every other track left unlinked (a sink of its own would hold the demuxer in its
// preroll). A filter, asked for every coded frame by its file time, says which ones are decoded:
// the others are dropped before the decoder, which must then get whole runs of frames from a key
// frame on. Several such pipelines, each decoding its own runs on one thread, read a file on
// several cores at once.
//
// Threading: made, sought, pulled from and deleted on one thread; the filter is called on the
// pipeline's streaming thread and must stay valid until the pipeline is deleted.
class DecodePipeline {
public:
    using Filter = std::function<bool(std::int64_t fileTimeNs)>;

    // threads: the decoder's threads (0: as many as the processor has cores); queued: decoded
    // frames held ready ahead of Pull. None on a failure, told in error.
    static std::unique_ptr<DecodePipeline> Start(const std::string& path, Filter filter, int threads, unsigned queued,
                                                 std::string& error);
    ~DecodePipeline();
    DecodePipeline(const DecodePipeline&) = delete;
    DecodePipeline& operator=(const DecodePipeline&) = delete;

    // A flushing, accurate seek to fileTimeNs; the stream ends after stopNs when one is given.
    bool Seek(std::int64_t fileTimeNs, std::int64_t stopNs = -1);
    // The next decoded frame; none at the end of the stream, or when none came for 10 seconds.
    GstSampleRef Pull();

private:
    DecodePipeline() = default;
    static GstPadProbeReturn Sift(GstPad*, GstPadProbeInfo* info, gpointer self);

    Filter filter_;  // before the pipeline: it outlives the streaming thread
    GstElementRef pipeline_;
    GstElementRef frameSink_;
};
