#pragma once

#include "GstRef.h"
#include "ThermalMapping.h"

#include <gst/video/video.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ThermalView;

// The names players list the two video tracks by, when a recording has both.
inline constexpr const char* kPictureTrackName = "Thermal picture (as shown)";
inline constexpr const char* kCountsTrackName = "Thermal counts (16-bit)";

// The second video track of an IR raw recording: the picture as the operator sees it (the
// thermal view's palette and gain mode), coloured from the very counts the 16-bit track keeps and
// encoded with VP8, so that ordinary players show a thermal picture instead of a grey one.
//
// Chain: appsrc (BGRx) -> queue -> videoconvert -> vp8enc -> muxer. The recording's branch hands
// each counts frame to Push where it enters the branch (the facts enter there too), sharing its
// memory; the colouring (a histogram and a table, as the view's) runs on the source's own
// thread and the encoding on this track's queue thread, so the picture never waits behind the
// counts in the muxer (which takes blocks of all tracks in time order: a picture made behind the
// counts would hold them, and the counts the picture, for good). Both tracks carry the same
// frames with the same times, whatever the window shows.
// The gain follows the scene as the view's does (same percentiles, same smoothing); the colour
// bar and the marks drawn over the window's picture are not part of it.
//
// The track is requested from the muxer before the 16-bit one, so it is the file's first video
// track, and players that show one video track take the first of those marked default. The
// muxer writes no default flag, and Matroska reads a missing one as set: every track is a default
// one, and order decides.
//
// Threading: Add, SyncWithGraph, RunAlone, End and Remove on the thread that owns the recording;
// Push on the streaming thread that feeds the recording; the colouring on the source's thread.
class PictureTrack {
public:
    // None (and a warning logged) when an element is missing or cannot be linked; whatever was
    // added is taken out again, so the recording goes on without the track.
    static std::unique_ptr<PictureTrack> Add(GstElement* pipeline, GstElement* muxer,
                                             std::shared_ptr<const ThermalView> view, int rateNumerator,
                                             int rateDenominator);
    ~PictureTrack();
    PictureTrack(const PictureTrack&) = delete;
    PictureTrack& operator=(const PictureTrack&) = delete;

    // Queues one 16-bit frame (caps from the recording's branch) for colouring and encoding,
    // stamped with the frame's running time (the track's own segment starts at 0).
    void Push(GstBuffer* counts, GstCaps* caps, GstClockTime runningTime);
    // No frame follows: the encoder finishes and the muxer closes the track.
    void End();
    // Starts the track's elements with the graph (once linked) or on their own (a drain).
    bool SyncWithGraph();
    void RunAlone();
    void Remove();
    bool Owns(const std::string& elementName) const;
    // Names the muxer's track fed by pad (before the muxer starts).
    static void NameTrack(GstPad* muxerPad, const char* name);
    std::vector<GstElement*> Elements() const;

private:
    PictureTrack() = default;
    bool SetCaps(GstCaps* countsCaps);
    static GstPadProbeReturn Colour(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    GstBuffer* Coloured(const GstVideoFrame& in);

    GstElementRef pipeline_;
    std::vector<GstElementRef> chain_;  // appsrc first
    std::shared_ptr<const ThermalView> view_;
    int rateNumerator_ = 0;  // for streams whose caps carry no rate
    int rateDenominator_ = 1;
    // Push's thread only.
    int width_ = 0;
    int height_ = 0;
    // The colouring's thread only.
    CountHistogram histogram_;
    std::vector<std::uint32_t> table_;
    std::optional<GainRange> shown_;
};
