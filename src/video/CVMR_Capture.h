#pragma once

#include "CVideoRenderer.h"
#include "CaptureDevices.h"
#include "GstRef.h"
#include "IMediaControl.h"
#include "IVideoSource.h"
#include "IVideoView.h"
#include "MediaSubtype.h"
#include "MeasurementBox.h"
#include "UvcTopology.h"
#include "VideoResult.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IFrameServices;
class QPainter;

// The nodes of a capture device's topology (the units of a USB video function, in order).
class ITopology {
public:
    virtual ~ITopology() = default;
    virtual bool GetNumNodes(std::uint32_t& count) = 0;
    virtual bool GetNodeType(std::uint32_t index, std::uint32_t& nodeType) = 0;
};
// Node type of a device-specific unit (the USB video class extension unit).
constexpr std::uint32_t kNodeTypeDevSpecific = 0x06;

// The video object of the main window: one GStreamer pipeline carrying the live video of the
// current camera into the video view, its state, the formats and frame rates of its source, the
// video size and the snapshot buffer.
//
// Network graph: rtspsrc "Video Capture" -> [depayloader -> parser -> "Video Decoder" (libav) |
//   decodebin] -> frame converter -> appsink "Video Renderer" (BGRx, renders each frame on arrival).
// Preview graph: "Video Capture" bin (v4l2src or test pattern, capsfilter) -> frame converter ->
//   appsink "Video Renderer" (on the pipeline clock).
//
// Threading: every operation runs on the user-interface thread and the object has no lock.
// GStreamer's streaming threads only hand frames to the renderer (see CVideoRenderer) and
// never call into this class. The pipeline's bus messages are dropped as they come: runtime
// errors (a lost stream) are not handled; the view simply stops changing.
//
// States map to the pipeline as NoGraph = none, Built/Stopped = READY, Running = PLAYING,
// Paused = PAUSED.
class CVMR_Capture {
public:
    enum State : std::int32_t { Stopped = 0, Paused = 1, Running = 2, Built = 3, NoGraph = 4 };

    explicit CVMR_Capture(IFrameServices& frame,
                          std::uint16_t rtspPort = 554);
    virtual ~CVMR_Capture();
    CVMR_Capture(const CVMR_Capture&) = delete;
    CVMR_Capture& operator=(const CVMR_Capture&) = delete;

    // The RTSP port network cameras are described on (link settings, "rtspport").
    void SetRtspPort(std::uint16_t port) { rtspPort = port; }

    // Stop, pause, run and tear down.
    void TearDown();
    void RemoveDownstream(GstElement* filter);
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
    VideoResult CreateRenderer(IVideoView* view);
    VideoResult AttachVideoWindow(IVideoView* view);
    VideoResult InitVideoWindow(IVideoView* view);
    bool FindCaptureDevice(const std::string& devicePath);
    static bool FindNodeOfType(ITopology& topology, std::uint32_t nodeType, std::uint32_t& nodeIndex);

    // Painting, placing and the measurement-area overlay.
    VideoResult PaintVideo(IVideoView* view, QPainter& painter);
    bool PlaceVideo(IVideoView* view);
    VideoResult ShowAreaOverlay(IVideoView* view, const MeasurementBox& box);
    // The frame shown (a copy); null image without one.
    QImage GetCurrentImage() const;

    // How FindCaptureDevice lists the present devices; replaceable (tests, other listers).
    std::function<std::vector<CaptureDeviceEntry>()> listCaptureDevices = &ListCaptureDevices;
    // Opens the unit topology of a local device; none where it cannot be read.
    std::function<std::unique_ptr<ITopology>(const std::string& devicePath)> openTopology =
        [](const std::string& devicePath) { return OpenUvcTopology(devicePath); };
    // Where ShowAreaOverlay loads its image from (the current directory).
    std::string areaBitmapPath = "area.bmp";

    std::vector<std::string> formatNames;
    std::vector<float> frameRates;
    std::int32_t selectedFormat = 0;
    MediaSubtype currentSubtype;
    float maxFrameRate = 0;
    float minFrameRate = 0;
    std::int32_t extensionNode = 0;
    bool hasExtensionUnit = false;
    GstElementRef graph;                          // the pipeline
    std::unique_ptr<IMediaControl> mediaControl;
    GstElementRef aviMux, fileSink, smartTee, encoder;  // recording graph only
    std::unique_ptr<CVideoRenderer> renderer;
    std::unique_ptr<IVideoSource> source;
    GstElementRef decoder;
    std::int32_t state = NoGraph;
    std::int32_t videoWidth = 0;
    std::int32_t videoHeight = 0;
    std::unique_ptr<std::uint8_t[]> imageBuffer;
    std::size_t imageBufferSize = 0;

private:
    IStreamConfig* FindStreamConfig() const;
    void StartBuild();
    bool AddToGraph(GstElement* element);
    VideoResult ConnectNetworkStream();
    VideoResult ConnectPreviewStream();
    void AllocateImageBuffer();
    void Show(const std::string& text);

    IFrameServices& frame;
    std::uint16_t rtspPort;
};
