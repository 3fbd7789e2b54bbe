#pragma once

#include "EndOfStreamLatch.h"
#include "FileBranchGuard.h"
#include "GstRef.h"
#include "PictureTrack.h"
#include "RecordingFacts.h"

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

// A recording of a network camera's stream as it arrives, hung off the tee of the running graph
// and taken off again while the graph plays on.
//
// Element chain: tee request pad -> queue -> [h264parse | mpeg4videoparse | videoconvert ->
// avenc_ffv1] -> matroskamux -> filesink. Coded video is kept as the camera sent it, from its
// first key frame; raw video (the 16-bit thermal picture among it) is compressed without loss
// (every frame a key frame: see CountsEncoder.h).
// Matroska because a file cut off by a crash stays readable up to its last cluster: clusters
// close at least every second and every write goes straight to the file, so a recording killed
// at any moment plays up to about its last second.
//
// 16-bit raw video (IR raw counts) gets, when asked for, a second video track ahead of it: the
// picture coloured as the thermal view shows it, in VP8, the track ordinary players show (see
// PictureTrack.h). Without a VP8 encoder the recording is made without it (and says so in the
// log).
//
// Raw video carries, beside it, a text track of the facts needed to read its counts again
// (temperature scale, camera, thermal parameters, start time; see RecordingFacts.h): one block
// per frame, a millisecond ahead of it, so a file cut at any moment keeps them.
//
// A recording that ends before its first frame leaves no file: a header without a stream is no
// recording, and players take it for a broken one.
//
// Threading: made and stopped on the user-interface thread; buffers flow on the graph's
// streaming thread (the key-frame gate runs there, and so does the facts source, which must be
// safe to call there).
class NetworkRecording {
public:
    enum class Coding { H264, Mpeg4, Raw };
    // How a recording ended: its file complete (index and duration written), no frame arrived
    // (no file is left), or cut short where it stood (a branch that failed, or an end that did
    // not reach the file in time; the file plays up to its last cluster).
    enum class Ending { Complete, NoPicture, CutShort };
    // The facts in force for the frame passing now; called on the streaming thread.
    using FactsSource = std::function<RecordingFacts()>;

    // None when an element is missing or the branch cannot be linked. frameRate: the stream's
    // rate (from its session description), written into a file whose stream does not carry one;
    // 0 leaves the stream's caps as they are.
    // picture: the view whose palette and gain mode colour the picture track of 16-bit raw
    // video; null for no picture track.
    static std::unique_ptr<NetworkRecording> Start(GstElement* pipeline, GstElement* tee, Coding coding,
                                                   const std::string& path, double frameRate,
                                                   FactsSource facts = nullptr,
                                                   std::shared_ptr<const ThermalView> picture = nullptr);
    ~NetworkRecording();
    NetworkRecording(const NetworkRecording&) = delete;
    NetworkRecording& operator=(const NetworkRecording&) = delete;

    // True once the first frame the file keeps has arrived (coded video: the first key frame).
    bool HasBegun() const { return begun_->load(); }

    // A guard that cuts this recording off the tee when one of its elements fails.
    std::shared_ptr<FileBranchGuard> MakeGuard() const;

    // True when the file gets the coloured picture track beside the counts.
    bool HasPictureTrack() const { return picture_ != nullptr; }

    // True when element (by name) is one of the recording's own.
    bool Owns(const std::string& elementName) const;

    // Takes the branch off the tee, lets the end of stream reach the file (at most timeoutMs) and
    // removes the branch. The branch runs to its end whatever state the graph is in, so a graph
    // paused or about to stop does not hold the file's end back. With no time (a branch that
    // failed) the branch is only removed and its file kept as it is.
    Ending Stop(int timeoutMs, std::stop_token stop = {});

private:
    NetworkRecording() = default;
    static GstPadProbeReturn GateToKeyFrame(GstPad*, GstPadProbeInfo* info, gpointer begun);
    static GstPadProbeReturn StampUnstamped(GstPad* pad, GstPadProbeInfo* info, gpointer);
    static GstPadProbeReturn StampFrameRate(GstPad*, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn WriteFacts(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    static GstPadProbeReturn FeedPicture(GstPad* pad, GstPadProbeInfo* info, gpointer self);
    // The text track of the facts, fed by WriteFacts; false when it cannot be made.
    bool AddFactsTrack(GstElement* muxer);
    // Sends the end of stream down the branch, taken off the tee, and waits for it at the writer.
    bool DrainBranch(GstPad* entry, int timeoutMs, std::stop_token stop);
    void RemoveBranch();
    void RemoveFileWithoutPicture() const;

    GstElementRef pipeline_;
    GstElementRef tee_;
    GstPadRef teePad_;
    std::vector<GstElementRef> branch_;  // upstream first
    GstElementRef factsSource_;          // appsrc of the facts track (raw video only)
    std::unique_ptr<PictureTrack> picture_;  // 16-bit raw video only, when asked for
    FactsSource facts_;
    std::unique_ptr<EndOfStreamLatch> fileEnd_;
    std::string path_;
    int rateNumerator_ = 0;  // 0: the stream's caps go on as they are
    int rateDenominator_ = 1;
    bool stopped_ = false;
    Ending ending_ = Ending::CutShort;
    std::shared_ptr<std::atomic<bool>> begun_ = std::make_shared<std::atomic<bool>>(false);
};
