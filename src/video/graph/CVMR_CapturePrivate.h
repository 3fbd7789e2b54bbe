#pragma once

#include <atomic>

// The state of CVMR_Capture, for its own source files only.

#include "CVMR_Capture.h"

#include "EndOfStreamLatch.h"
#include "FileBranchGuard.h"

#include <mutex>

// The network graph's decoder element, by the name its events carry.
inline constexpr const char* kVideoDecoderName = "Video Decoder";

// What belongs to the graph thread (see CVMR_Capture's threading) unless marked: atomics and
// what sinkMutex_ or factsMutex_ guard are read by other threads too.
struct CVMR_Capture::Data {
    Data(IUiThreadServices& frame, std::uint16_t rtspPort) : frame_(frame), rtspPort_(rtspPort) {}

    std::function<std::vector<CaptureDeviceEntry>()> listCaptureDevices_ = &ListCaptureDevices;
    std::function<std::unique_ptr<ITopology>(const std::string& devicePath)> openTopology_ =
        [](const std::string& devicePath) { return OpenUvcTopology(devicePath); };
    // Where ShowAreaOverlay looks for its image: areaBitmapPath_ first, then
    // "vexo-player/area.bmp" in each of these data folders (by default the user's and the
    // system's (XDG_DATA_HOME, XDG_DATA_DIRS), then the "share" folder beside the program's own
    // folder: the install's, or the build tree's copy).
    std::string areaBitmapPath_ = "area.bmp";
    std::vector<std::string> areaDataFolders_ = DefaultDataFolders();

    std::vector<std::string> formatNames_;
    std::vector<float> frameRates_;
    std::int32_t selectedFormat_ = 0;
    MediaSubtype currentSubtype_;
    float maxFrameRate_ = 0;
    float minFrameRate_ = 0;
    ExchangeFacts exchange_;
    GstElementRef graph_;                          // the pipeline
    std::unique_ptr<IMediaControl> mediaControl_;
    GstElementRef aviMux_, fileSink_, smartTee_, encoder_;  // recording graph only
    GstElementRef rendererSink_;             // the video sink element "Video Renderer"
    CVideoRenderer* renderer_ = nullptr;     // its renderer; lives as long as rendererSink_ (set under sinkMutex_)
    // Guards renderer_ against the readers of other threads; the graph thread holds it only to
    // set or clear the renderer.
    mutable std::mutex sinkMutex_;
    std::shared_ptr<ThermalView> thermal_ = std::make_shared<ThermalView>();
    std::shared_ptr<SharedRecordingFacts> recordingFacts_ = std::make_shared<SharedRecordingFacts>();
    std::atomic<bool> pictureTrack_{true};
    std::unique_ptr<IVideoSource> source_;
    GstElementRef decoder_;
    std::string hardwareDecoder_;  // the decoder's factory when it is a hardware one, else empty
    std::int32_t videoWidth_ = 0;
    std::int32_t videoHeight_ = 0;
    // GrabImage's buffer, under imageMutex_: snapshots are taken on any thread.
    mutable std::mutex imageMutex_;
    std::unique_ptr<std::uint8_t[]> imageBuffer_;
    std::size_t imageBufferSize_ = 0;

    IUiThreadServices& frame_;
    std::atomic<std::uint16_t> rtspPort_;
    std::atomic<State> graphState_{NoGraph};
    GraphBusWatch::Poster graphThread_;
    std::stop_token stopToken_;
    std::atomic<int> drainLimitMs_{kDrainTimeoutMs};
    bool messagesQuiet_ = false;
    bool graphQuiet_ = false;  // the graph was built while messages were quiet
    mutable std::mutex factsMutex_;  // guards what other threads read: the texts below and published
    std::string lastMessage_;
    std::vector<std::string> messages_;
    std::string lastGraphError_;
    GraphFacts published_;
    bool receivesMulticast_ = false;  // the network graph built last asked for multicast only
    std::unique_ptr<GraphBusWatch> busWatch_;
    std::function<void(const GraphEvent&)> graphEventHandler_;
    std::function<void()> videoSizeHandler_;
    std::shared_ptr<int> graphToken_;  // lives as long as the graph; posts of older graphs are dropped
    GstElementRef networkTee_;  // where a network recording attaches
    std::unique_ptr<NetworkRecording> networkRecording_;
    NetworkRecording::Coding networkCoding_ = NetworkRecording::Coding::Raw;
    std::unique_ptr<EndOfStreamLatch> fileWriterInput_;  // recording graph: what reached the writer
    std::vector<GstElementRef> recordingBranch_;  // recording graph: queue, [converter, encoder], mux, writer
    std::string recordingPath_;  // under factsMutex
    std::atomic<NetworkRecording::Ending> lastRecordingEnding_{NetworkRecording::Ending::Complete};
};
