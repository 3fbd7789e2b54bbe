#pragma once

#include "CVideoRenderer.h"
#include "CaptureDevices.h"
#include "GraphBusWatch.h"
#include "GraphEvent.h"
#include "GstRef.h"
#include "IMediaControl.h"
#include "IVideoSource.h"
#include "IVideoView.h"
#include "LinuxCaptureDriver.h"
#include "MediaSubtype.h"
#include "MeasurementBox.h"
#include "NetworkRecording.h"
#include "SnapshotBitmap.h"
#include "ThermalView.h"
#include "UvcTopology.h"
#include "VideoResult.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

class FileBranchGuard;
class IUiThreadServices;
class QPainter;

// The video object of the main window: one GStreamer pipeline carrying the live video of the
// current camera into the video view, its state, the formats and frame rates of its source, the
// video size and the snapshot buffer.
//
// Network graph: rtspsrc "Video Capture" -> [depayloader -> parser -> "Stream Tee" -> "Video
//   Decoder" (a hardware decoder where one starts, else libav; see VideoDecoderSelection) |
//   decodebin -> "Stream Tee"] -> vexovideosink "Video Renderer" (converts to
//   BGRx, palette mapping of IR raw, shows each frame on arrival). A recording (NetworkRecording)
//   hangs off the tee while the graph runs: before the decoder for H.264 and MPEG-4, after
//   decodebin for raw video.
// Preview graph: "Video Capture" bin (v4l2src or test pattern, capsfilter) -> vexovideosink
//   "Video Renderer" (on the pipeline clock).
// Recording graph: "Video Capture" bin -> tee "Smart Tee" -> queue -> [encoder "ffdshow Video
//   Decoder - m4v" (libav MPEG-4)] -> avimux -> filesink; and tee -> queue -> vexovideosink
//   "Video Renderer".
// The view given to a build gets the video sink (IVideoView::SetVideoSink) and hands it its
// window; this object keeps no pointer to the view.
//
// Threading: one thread drives the object, its graph thread: the camera session's worker in the
// program (SetGraphThread), the user-interface thread where nothing else is set (tests). Every
// operation that builds, changes or tears down a graph, and every handler, runs there; the bus
// of every graph is read by a GraphBusWatch, which posts errors, warnings and the end of stream
// to the graph thread, where the state follows them before the graph-event handler hears of them.
// Any other thread may call, at any time: state(), FramesArrived(), Thermal(), CurrentFrame(),
// GetCurrentImage(), GrabImage(), SaveSnapshot(), ImageBufferSize(), PaintVideo(), PlaceVideo(), ShowAreaOverlay(), Published(),
// LastMessage(), LastGraphError(), RecordingPath(), IsRecording(), LastRecordingEnding(),
// SetRtspPort(), SetDrainLimitMs() (atomics, and a lock around the video sink and the facts).
// The accessors of the source's formats and rates, the video size, the graph's elements and
// LocalExchangeFacts(), and the setters of what they read, belong to the graph thread; others
// read the facts a task published.
// Blocking calls (the stream description, drains) watch the stop token the running task set
// (SetStopToken) and give up soon after it is raised. GStreamer's streaming threads hand frames to
// the video sink (see CVideoRenderer). A graph that writes a file is always drained (end of
// stream through the file writer, bounded by kDrainTimeoutMs) before it is stopped or torn down,
// so every file is complete.
//
// Its state is a private implementation (CVMR_Capture::Data, CVMR_CapturePrivate.h), read and
// set through the accessors below.
//
// States map to the pipeline as NoGraph = none, Built/Stopped = READY, Running = PLAYING,
// Paused = PAUSED.
class CVMR_Capture {
public:
    enum State : std::int32_t { Stopped = 0, Paused = 1, Running = 2, Built = 3, NoGraph = 4 };
    // How long the end of a recording may take to reach its file before the graph goes anyway.
    static constexpr int kDrainTimeoutMs = 5000;
    // How long a recording stopped at once waits for its first frame.
    static constexpr int kFirstFrameTimeoutMs = 2000;

    // What the graph thread's tasks hand on: the graph's state and the source's formats, rates and
    // size as the task left them, and the message boxes its builds ask for, to be shown by the
    // window (a quiet build asks for none).
    struct GraphFacts {
        State state = NoGraph;
        std::vector<std::string> formatNames;
        std::int32_t selectedFormat = 0;
        std::vector<float> frameRates;
        double frameRate = 0;
        std::int32_t videoWidth = 0;
        std::int32_t videoHeight = 0;
        std::string lastMessage;
        std::vector<std::string> messages;
        LocalCaptureFacts local;  // what the local resource channel needs (LocalCaptureFactsOf)
    };
    // Where the local camera's exchanges go, as the last build of a local graph found it: the
    // extension unit's node in the unit topology, the V4L2 node and unit id the local resource
    // channel reaches it through (set with extensionNode), and the device file raw AV/C
    // commands reach an IEEE-1394 camera through ("/dev/fw1"; empty for any other device).
    struct ExchangeFacts {
        std::int32_t extensionNode = 0;
        bool hasExtensionUnit = false;
        std::string extensionDeviceNode;
        std::uint8_t extensionUnitId = 0;
        std::string avcDeviceNode;
    };

    explicit CVMR_Capture(IUiThreadServices& frame,
                          std::uint16_t rtspPort = 554);
    virtual ~CVMR_Capture();
    CVMR_Capture(const CVMR_Capture&) = delete;
    CVMR_Capture& operator=(const CVMR_Capture&) = delete;

    // The RTSP port network cameras are described on (link settings, "rtspport").
    void SetRtspPort(std::uint16_t port);
    std::uint16_t RtspPort() const;
    // Where the graph's own posts (bus events, the first frame's size) and thus every handler run:
    // the graph thread. The user-interface thread of the frame services until set.
    void SetGraphThread(GraphBusWatch::Poster post);
    // The stop token of the task that drives the object now (graph thread).
    void SetStopToken(std::stop_token stop);
    // The longest a drain of a recording may take from now on (kDrainTimeoutMs until set); the
    // window shortens it when the program quits. Any thread.
    void SetDrainLimitMs(int limitMs);
    // The facts of the graph as they are now, kept for Published; the messages asked for since
    // the last call go with them once (graph thread). Every build and tear-down publishes too.
    GraphFacts Publish();
    // The facts the graph thread published last (messages excepted). Any thread.
    GraphFacts Published() const;
    // The builds never show a message box: they keep their failure texts (LastMessage) and ask
    // for the boxes through TakeMessages. Quiet: they ask for none, for tries the operator did
    // not ask for; a graph built quietly also keeps the access problems of its device that it
    // meets later.
    void SetMessagesQuiet(bool quiet);
    std::string LastMessage() const;
    // The message boxes asked for since the last call, oldest first, for the window to show.
    std::vector<std::string> TakeMessages();
    // GStreamer's reason for the error that stopped the graph built last; empty while none has.
    std::string LastGraphError() const;

    State state() const;
    // Called on the user-interface thread with each error, warning and end of stream of the
    // graph that runs, after the state has followed it.
    void SetGraphEventHandler(std::function<void(const GraphEvent&)> handler);
    // Called on the user-interface thread when the first frame of a stream has another size than
    // the one guessed before (VideoWidth() and VideoHeight() are then the frame's).
    void SetVideoSizeHandler(std::function<void()> handler);
    // Frames the video sink of the current graph converted and showed (0 without one).
    std::uint64_t FramesArrived() const;
    // The thermal view of every graph this object builds: palette and gain choices, the newest
    // 16-bit frame of an IR raw stream and the count of frames received. Lives as long as this.
    ThermalView& Thermal() const;
    // The same, shared with the sinks of graphs made elsewhere (a recording's replay).
    std::shared_ptr<ThermalView> SharedThermal() const;

    // Stop, pause, run and tear down.
    void TearDown();
    void StopGraph();
    bool TogglePause();
    bool StartStream();

    // Formats and frame rates of the source.
    VideoResult EnumerateFormats(std::int32_t formatIndex);
    void ReadFrameRates();
    double GetFrameRate();
    VideoResult SetFrameRate(double rate);

    // Graph builds. view may be none (a graph without a window, e.g. for tests).
    VideoResult BuildNetworkGraph(const std::string& address, IVideoView* view, bool multicast,
                                  std::int32_t formatIndex);
    void BuildPreviewGraph(const std::string& devicePath, IVideoView* view, std::int32_t formatIndex);
    static bool FindNodeOfType(ITopology& topology, std::uint32_t nodeType, std::uint32_t& nodeIndex);

    // Snapshots and recording.
    std::int64_t GrabImage(BitmapInfoHeader& header);
    // What SaveSnapshot did: the size of the file written (0: none), why it was not written, and
    // the frame it holds (a null picture: there was none), whose 16-bit counts (IR raw) belong
    // beside it.
    struct SavedSnapshot {
        std::size_t bytes = 0;
        std::string problem;
        CVideoRenderer::ShownFrame frame;
    };
    // Writes the frame shown now as a 24-bit bitmap file at path (replaced whole or not at all),
    // through GrabImage's buffer. Without a frame nothing is written: a file must never hold
    // pixels from anywhere else. Any thread (GrabImage's buffer has a lock of its own).
    SavedSnapshot SaveSnapshot(const std::string& path);
    // The same for a frame shown by another sink (a recording's replay).
    SavedSnapshot SaveSnapshot(const std::string& path, CVideoRenderer::ShownFrame frame);
    // The frame shown (a copy of its picture) with, for IR raw, the 16-bit counts that very
    // frame was made from: a snapshot's bitmap and its counts always come from one frame.
    CVideoRenderer::ShownFrame CurrentFrame() const;
    // kVideoOk when the recording graph is built (state Built, not yet run); a failure tears the
    // graph down and says why in its code (kVideoNoSource: the device is not there).
    VideoResult BuildCaptureGraph(const std::string& devicePath, IVideoView* view, std::int32_t formatIndex,
                                  const std::string& filePath);
    // Records the running network graph's stream as it arrives into filePath (Matroska);
    // false when there is nothing to record or the file cannot be made.
    // Raw video (the 16-bit thermal picture) is kept with the facts to read it again: those set
    // with SetRecordingFacts, the thermal view's temperature scale of each frame, and the moment
    // the recording began.
    // 16-bit raw video also gets, unless turned off with SetPictureTrack, a coloured VP8 track of
    // the picture as the thermal view shows it, the one ordinary players show.
    bool StartNetworkRecording(const std::string& filePath);
    // Whether network recordings of 16-bit raw video get the coloured picture track (on unless
    // told otherwise); taken when a recording starts. Any thread.
    void SetPictureTrack(bool on);
    // True when the running network recording has the coloured picture track.
    bool NetworkRecordingHasPictureTrack() const;
    // The camera (product, serial, address) and thermal parameters network recordings keep;
    // changes reach a running recording with its next frame. Any thread.
    void SetRecordingFacts(const RecordingFacts& facts);
    // True once the network recording holds its first frame (the camera's next key frame).
    bool NetworkRecordingHasBegun() const;
    // Ends the network recording (its file complete) while playing goes on.
    NetworkRecording::Ending StopNetworkRecording();
    // Completes the file of the recording that runs, of either graph, while the graph still
    // runs: whatever pauses, stops or tears the graph down afterwards finds no file to finish.
    void DrainRecording();
    // How the recording that ended last ended (Complete before any has).
    NetworkRecording::Ending LastRecordingEnding() const;
    // The file being written, empty when none is.
    std::string RecordingPath() const;
    bool IsRecording() const { return !RecordingPath().empty(); }

    // Painting, placing and the measurement-area overlay.
    VideoResult PaintVideo(IVideoView* view, QPainter& painter);
    bool PlaceVideo(IVideoView* view);
    VideoResult ShowAreaOverlay(IVideoView* view, const MeasurementBox& box);
    // The frame shown (a copy); null image without one.
    QImage GetCurrentImage() const;

    // The source's formats (an empty name: an index without a format of its own), the one chosen,
    // its subtype, and its frame rates: the ladder offered and its bounds (graph thread).
    const std::vector<std::string>& FormatNames() const;
    std::int32_t SelectedFormat() const;
    const MediaSubtype& CurrentSubtype() const;
    const std::vector<float>& FrameRates() const;
    float MaxFrameRate() const;
    float MinFrameRate() const;
    // The video size the graph expects, the first frame's once it arrived (graph thread).
    std::int32_t VideoWidth() const;
    std::int32_t VideoHeight() const;
    // The size of the bitmap GrabImage took last (kept after a tear-down), and whether its
    // buffer is there (any thread).
    std::size_t ImageBufferSize() const;
    bool HasImageBuffer() const;
    // Where the local camera's exchanges go (graph thread; other threads read Published().local).
    const ExchangeFacts& LocalExchangeFacts() const;
    // The graph's run control, pipeline, source, named decoder and video sink's renderer; none
    // without a graph (graph thread).
    bool HasMediaControl() const;
    GstElement* Graph() const;
    IVideoSource* Source() const;
    GstElement* Decoder() const;
    CVideoRenderer* Renderer() const;

    // How FindCaptureDevice lists the present devices (ListCaptureDevices until set); replaceable
    // (the session's device list, tests).
    void SetCaptureDeviceLister(std::function<std::vector<CaptureDeviceEntry>()> lister);
    // Opens the unit topology of a local device; none where it cannot be read (OpenUvcTopology
    // until set).
    void SetTopologyOpener(std::function<std::unique_ptr<ITopology>(const std::string& devicePath)> opener);
    // Where ShowAreaOverlay looks for its image first ("area.bmp" until set; relative: to the
    // current directory), before "vexo-player/area.bmp" in each data folder.
    void SetAreaBitmapPath(std::string path);
    // The format list and the chosen one as a build would leave them; a build reads its own
    // (tests of what the window makes of them).
    void SetFormatNames(std::vector<std::string> names);
    void SetSelectedFormat(std::int32_t index);

protected:
    // For tests of the state machine that drive a fake run control, a scripted source and the
    // frame-rate bounds a source gave.
    void SetState(State state);
    void SetMediaControl(std::unique_ptr<IMediaControl> control);
    void SetSource(std::unique_ptr<IVideoSource> made);
    void SetImageBuffer(std::size_t size);
    void SetFrameRateBounds(float maxRate, float minRate);
    void SetFrameRates(std::vector<float> rates);

private:
    static std::vector<std::string> DefaultDataFolders();
    std::shared_ptr<const ThermalView> PictureView() const;
    void RemoveDownstream(GstElement* filter);
    VideoResult CreateRenderer(IVideoView* view);
    VideoResult AttachVideoWindow(IVideoView* view);
    VideoResult InitVideoWindow(IVideoView* view);
    bool FindCaptureDevice(const std::string& devicePath);
    bool AddCompressor();
    // The snapshot file of picture, converted through GrabImage's buffer; none when it is no image.
    std::optional<std::vector<std::uint8_t>> SnapshotFile(const QImage& picture);
    // GrabImage of a picture already taken from the renderer (imageMutex_ held).
    std::int64_t GrabImageOf(const QImage& shown, BitmapInfoHeader& header);
    void OnGraphEvent(const GraphEvent& event);
    // The event as the operator reads it: a multicast stream that failed before its first
    // picture is said to be one (GStreamer speaks of unsupported streams or transports).
    GraphEvent NamedForOperator(GraphEvent event) const;
    void ShowCaptureAccessProblem(const GraphEvent& event);
    bool IsInGraph(const std::string& elementName) const;
    // Ends the recording whose own element reported the error; false for other events.
    bool EndRecordingThatFailed(const GraphEvent& event);
    void OnFrameSize(std::int32_t width, std::int32_t height);
    void WatchFrameSize();
    // The sink pad of the first element of the recording graph's file branch.
    GstPadRef RecordingEntry() const;
    VideoResult ConnectCaptureStream(const std::string& filePath);
    // Takes the finished file branch of the recording graph off its tee, for good.
    void DetachRecordingBranch();
    IStreamConfig* FindStreamConfig() const;
    void StartBuild();
    bool AddToGraph(GstElement* element);
    VideoResult ConnectNetworkStream();
    VideoResult ConnectPreviewStream();
    void AllocateImageBuffer();
    void Show(const std::string& text);
    void SetLastGraphError(std::string text);
    void SetRecordingPath(std::string path);
    void SetRenderer(CVideoRenderer* made);
    void PostToGraphThread(std::function<void()> work);
    // Guards the file branch that runs (either graph) against a writer that fails.
    void GuardFileBranch(std::shared_ptr<FileBranchGuard> guard);
    int DrainLimitMs() const;
    // Keeps the facts of the graph as they are now for Published (graph thread).
    void PublishFacts();
    // Publishes when a build returns, by whichever way.
    struct PublishOnReturn {
        CVMR_Capture& capture;
        ~PublishOnReturn() { capture.PublishFacts(); }
    };

    struct Data;
    std::unique_ptr<Data> d_;
};
