// The graph builds of CVMR_Capture: the network graph of a network camera and the preview
// graph of a local capture device.

#include "CVMR_CapturePrivate.h"

#include "CCaptureSource.h"
#include "CNetworkStreamSource.h"
#include "FirewireCaptureDevices.h"
#include "GstMediaControl.h"
#include "IUiThreadServices.h"
#include "NetworkRecording.h"
#include "VideoDecoderSelection.h"
#include "VideoLog.h"

#include <arpa/inet.h>

#include <cstdio>
#include <new>

namespace {

// Handler for the decodebin signal "pad-added": a pad that appears while the stream is being
// examined is joined to the sink pad of the element passed as user data, which
// ConnectNetworkStream sets to the tee. The first pad takes the link and later ones find the sink
// pad linked and stay unconnected. Adopt takes over the reference that gst_element_get_static_pad
// returns, so it is released on leaving.
void LinkDecodedPad(GstElement*, GstPad* pad, gpointer convert)
{
    GstPadRef sinkPad = Adopt(gst_element_get_static_pad(static_cast<GstElement*>(convert), "sink"));
    if (sinkPad && !gst_pad_is_linked(sinkPad.get()))
        gst_pad_link(pad, sinkPad.get());
}

// The coded streams the graph decodes with a decoder of its choice: the parser's output (what a
// decoder must accept) and the software decoder, which is the fallback of hardware decoding.
struct NetworkDecoder {
    // Four-character code that DecoderFor compares with the subtype of the source's current
    // format.
    const char* subtype;
    const char* depayloader;
    const char* parser;
    // Caps of the parser's output, handed to MakeVideoDecoder as what the decoder must accept.
    const char* parsedCaps;
    const char* decoder;
};
constexpr NetworkDecoder kNetworkDecoders[] = {
    {"H264", "rtph264depay", "h264parse", "video/x-h264", "avdec_h264"},
    {"mp4v", "rtpmp4vdepay", "mpeg4videoparse", "video/mpeg, mpegversion=(int)4, systemstream=(boolean)false",
     "avdec_mpeg4"},
};

// A linear search that yields a pointer into the constant table, so it stays valid for good. Null
// means that the subtype has no entry, and ConnectNetworkStream then leaves the decoding to
// decodebin and records raw video.
const NetworkDecoder* DecoderFor(const MediaSubtype& subtype)
{
    for (const NetworkDecoder& entry : kNetworkDecoders)
        if (subtype == MediaSubtype::FromFourCC(entry.subtype))
            return &entry;
    return nullptr;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

}  // namespace

// Common start of the graph builds: clears away what an earlier build left, then sets up an empty
// pipeline with its own token and bus watch. It must run before AddToGraph, which needs the
// pipeline.
void CVMR_Capture::StartBuild()
{
    // A build that stopped halfway can leave a pipeline or a source behind without having reached
    // Built, so the state alone does not tell whether there is something to tear down.
    if (d_->graphState_ != NoGraph || d_->graph_ || d_->source_)
        TearDown();
    {
        std::lock_guard lock(d_->factsMutex_);
        d_->lastMessage_.clear();
        d_->lastGraphError_.clear();
    }
    d_->receivesMulticast_ = false;
    d_->graphQuiet_ = d_->messagesQuiet_;
    d_->graph_ = MakeElement("pipeline", "graph");
    // A new token replaces the old one, so weak references held by work posted for the previous
    // graph expire and that work is dropped.
    d_->graphToken_ = std::make_shared<int>(0);
    d_->busWatch_ = std::make_unique<GraphBusWatch>(
        d_->graph_.get(), [this](std::function<void()> work) { PostToGraphThread(std::move(work)); },
        [this](const GraphEvent& event) { OnGraphEvent(event); });
}

// The observer does not touch the capture's state itself but posts the size to the graph thread.
// It holds the token weakly: a strong reference would keep the token alive after its graph, and a
// late size would then be applied to the next one.
void CVMR_Capture::WatchFrameSize()
{
    std::weak_ptr<int> token = d_->graphToken_;
    d_->renderer_->SetFrameSizeObserver([this, token](std::int32_t width, std::int32_t height) {
        PostToGraphThread([this, token, width, height] {
            if (!token.expired())
                OnFrameSize(width, height);
        });
    });
}

// False for a missing pipeline, a null element or a refusal by the bin, so callers can pass the
// result of a failed creation straight in. A bin refuses a second element of the same name, so
// explicit names must differ within one graph.
bool CVMR_Capture::AddToGraph(GstElement* element)
{
    return d_->graph_ && element && gst_bin_add(GST_BIN(d_->graph_.get()), element);
}

// Sizes the snapshot buffer for three bytes per pixel: 320 x 240 gives 230400 bytes. A width or
// height of zero or less counts as zero. Call it once the video size is known, after
// InitVideoWindow.
void CVMR_Capture::AllocateImageBuffer()
{
    const std::size_t width = d_->videoWidth_ > 0 ? static_cast<std::size_t>(d_->videoWidth_) : 0;
    const std::size_t height = d_->videoHeight_ > 0 ? static_cast<std::size_t>(d_->videoHeight_) : 0;
    const std::lock_guard image(d_->imageMutex_);
    d_->imageBufferSize_ = width * height * 3;
    // A failed allocation leaves a null pointer instead of throwing; GrabImageOf tests for it and
    // tries again.
    d_->imageBuffer_.reset(new (std::nothrow) std::uint8_t[d_->imageBufferSize_]);
}

// Builds and starts the network graph. The order matters: the scan comes before the formats are
// read, the format chosen by EnumerateFormats decides the decoder, and the renderer must exist
// before ConnectNetworkStream links to it. Failures up to and including the linking tear the graph
// down again.
VideoResult CVMR_Capture::BuildNetworkGraph(const std::string& address, IVideoView* view, bool multicast,
                                            std::int32_t formatIndex)
{
    const PublishOnReturn publish{*this};
    // Starting size for a source whose format carries none; EnumerateFormats and InitVideoWindow
    // replace it only when the format has a size.
    d_->videoWidth_ = 320;
    d_->videoHeight_ = 240;
    StartBuild();

    auto networkSource = std::make_unique<CNetworkStreamSource>(d_->rtspPort_);
    networkSource->SetCancel(d_->stopToken_);
    if (!networkSource->Element() || !AddToGraph(networkSource->Element())) {
        TearDown();
        return kVideoNoSource;
    }
    d_->source_ = std::move(networkSource);

    if (IRtspSourceControl* control = d_->source_->RtspControl()) {
        // A failed scan ends the build, whereas a failed SetMulticast below is only reported and
        // the build goes on.
        if (VideoResult result = control->Scan(inet_addr(address.c_str())); Failed(result)) {
            Show("Failed to scan RTSP source");
            TearDown();
            return result;
        }
        if (Failed(control->SetMulticast(multicast ? 1 : 0)))
            Show("Failed to set multicast mode");
        // Records what was asked for, whether or not the source accepted the mode.
        d_->receivesMulticast_ = multicast;
    }
    if (VideoResult result = EnumerateFormats(formatIndex); Failed(result)) {
        Show("Cannot enumerate formats");
        TearDown();
        return result;
    }
    if (VideoResult result = CreateRenderer(view); Failed(result)) {
        Show("Cannot create video renderer");
        TearDown();
        return result;
    }
    // Failing to get a decoder is no error here: decoder_ is not set by this block, and without
    // one ConnectNetworkStream takes the decodebin path.
    if (const NetworkDecoder* entry = DecoderFor(d_->currentSubtype_)) {
        MadeVideoDecoder made = MakeVideoDecoder(entry->parsedCaps, entry->decoder, "Video Decoder");
        qCInfo(lcVideo).noquote() << QString::fromStdString(DescribeVideoDecoder(made, entry->subtype));
        if (made.element && AddToGraph(made.element.get())) {
            // One decoding thread: frame threads would hold back one frame per thread, and the
            // camera's sizes decode in a few milliseconds on one core, without waking others.
            if (!made.hardware)
                g_object_set(made.element.get(), "max-threads", 1, nullptr);
            d_->decoder_ = std::move(made.element);
        }
    }
    if (VideoResult result = ConnectNetworkStream(); Failed(result)) {
        Show("Cannot render video capture stream");
        TearDown();
        return result;
    }
    // Made once all elements are linked, since it drives the whole pipeline.
    d_->mediaControl_ = std::make_unique<GstMediaControl>(d_->graph_.get());
    // The network graph runs without a clock: the renderer shows each frame as it arrives.
    d_->renderer_->SetSync(false);
    InitVideoWindow(view);
    AllocateImageBuffer();
    // Set before the start, so a graph that fails to run remains in place as Built. Unlike the
    // failures above, that one is reported without a teardown.
    d_->graphState_ = Built;
    ReadFrameRates();

    if (VideoResult result = d_->mediaControl_->Run(); Failed(result)) {
        char text[160];
        std::snprintf(text, sizeof text, "Failed to play media: %s (%08X)", VideoErrorText(result).c_str(),
                      static_cast<unsigned>(result));
        Show(text);
        return result;
    }
    d_->graphState_ = Running;
    return kVideoOk;
}

// Links source, decoding and renderer around a tee at which recordings attach. With a decoder the
// chain is depayloader, parser, tee, decoder, renderer; without one it is decodebin, tee,
// renderer. The place of the tee decides whether a recording gets coded or raw video, and
// networkCoding_ must agree with it.
VideoResult CVMR_Capture::ConnectNetworkStream()
{
    GstElement* convert = d_->renderer_->Element();  // the video sink converts itself
    GstElementRef tee = MakeElement("tee", "Stream Tee");
    if (!tee || !AddToGraph(tee.get()))
        return kVideoCannotRender;
    // A recording attached later must not stop the picture when it goes.
    g_object_set(tee.get(), "allow-not-linked", TRUE, nullptr);
    // First element of the decoding chain, to which the source is connected at the end.
    GstElementRef head;
    // Both are needed: a subtype with an entry still goes through decodebin when its decoder could
    // not be made or added.
    if (const NetworkDecoder* entry = DecoderFor(d_->currentSubtype_); entry && d_->decoder_) {
        // The tee sits before the decoder: recordings keep the coded stream.
        GstElementRef depayloader = MakeElement(entry->depayloader);
        GstElementRef parser = MakeElement(entry->parser);
        if (!depayloader || !parser || !AddToGraph(depayloader.get()) || !AddToGraph(parser.get()) ||
            !gst_element_link_many(depayloader.get(), parser.get(), tee.get(), d_->decoder_.get(), convert, nullptr))
            return kVideoCannotRender;
        head = std::move(depayloader);
        // Anything but H264 counts as MPEG-4, which holds as long as the table has just these two
        // entries. A third entry needs its own case here.
        d_->networkCoding_ = d_->currentSubtype_ == MediaSubtype::FromFourCC("H264") ? NetworkRecording::Coding::H264
                                                                          : NetworkRecording::Coding::Mpeg4;
    } else {
        // No decoder named: GStreamer chooses the path itself; recordings take the decoded video.
        head = MakeElement("decodebin");
        if (!head || !AddToGraph(head.get()) || !gst_element_link(tee.get(), convert))
            return kVideoCannotRender;
        // decodebin has no output pads until it has recognised the stream, so this link cannot be
        // made now as the one from tee to renderer is.
        g_signal_connect(head.get(), "pad-added", G_CALLBACK(&LinkDecodedPad), tee.get());
        d_->networkCoding_ = NetworkRecording::Coding::Raw;
    }
    d_->networkTee_ = std::move(tee);
    if (!d_->source_->ConnectTo(head.get()))
        return kVideoCannotRender;
    if (auto* network = dynamic_cast<CNetworkStreamSource*>(d_->source_.get())) {
        // The gate gets the renderer's own sink pad, which lies behind the decoder and on the
        // picture's side of the tee, apart from the branch of a recording.
        GstPadRef decoded = Adopt(gst_element_get_static_pad(convert, "sink"));
        network->InstallRateGate(decoded.get());
    }
    return kVideoOk;
}

// Builds and starts the preview of a local device. There is no result: success shows as the state
// Running. The early returns leave the unfinished graph in place, and the next StartBuild tears it
// down.
void CVMR_Capture::BuildPreviewGraph(const std::string& devicePath, IVideoView* view, std::int32_t formatIndex)
{
    const PublishOnReturn publish{*this};
    StartBuild();
    if (!FindCaptureDevice(devicePath))
        return;
    // FindCaptureDevice can return true without having bound a source, so source_ is tested on its
    // own.
    if (!d_->source_ || !AddToGraph(d_->source_->Element()))
        return;
    // The maker's USB camera carries its resource channel in a device-specific unit. The node
    // found for an earlier camera never serves this one: its requests would reach the other.
    d_->exchange_.extensionDeviceNode.clear();
    d_->exchange_.extensionUnitId = 0;
    if (Contains(devicePath, "vid_7a3e") && Contains(devicePath, "pid_1004")) {
        // Set from the device path alone; the node, unit id and device node below are filled in
        // only when the topology has such a node and gives its id.
        d_->exchange_.hasExtensionUnit = true;
        if (std::unique_ptr<ITopology> topology = d_->openTopology_(devicePath)) {
            std::uint32_t node = 0;
            if (FindNodeOfType(*topology, kNodeTypeDevSpecific, node) &&
                topology->GetNodeId(node, d_->exchange_.extensionUnitId)) {
                d_->exchange_.extensionNode = static_cast<std::int32_t>(node);
                d_->exchange_.extensionDeviceNode = topology->DeviceNode();
            }
        }
    }
    // The result is ignored: a source without a stream configuration can still be shown in its
    // current format.
    EnumerateFormats(formatIndex);
    if (Failed(CreateRenderer(view))) {
        Show("Cannot create Video Renderer");
        return;
    }
    // Not fatal, unlike a missing renderer or a failed link: the graph is still connected and
    // started.
    if (Failed(InitVideoWindow(view)))
        Show("Failed InitVideoWindow");
    if (Failed(ConnectPreviewStream())) {
        Show("Cannot render graph");
        return;
    }
    d_->mediaControl_ = std::make_unique<GstMediaControl>(d_->graph_.get());
    AllocateImageBuffer();
    d_->graphState_ = Built;
    ReadFrameRates();
    if (Failed(d_->mediaControl_->Run())) {
        Show("Cannot play media");
        return;
    }
    d_->graphState_ = Running;
}

VideoResult CVMR_Capture::ConnectPreviewStream()
{
    return d_->source_->ConnectTo(d_->renderer_->Element()) ? kVideoOk : kVideoCannotRender;
}

// Makes the video sink, adds it to the pipeline and hands it to the view. A null view is allowed
// and leaves the sink without one.
VideoResult CVMR_Capture::CreateRenderer(IVideoView* view)
{
    GstElementRef made = CVideoRenderer::Make("Video Renderer", d_->thermal_);
    if (!made)
        return kVideoNoSource;
    if (!AddToGraph(made.get()))
        return kVideoFail;
    // The owning reference is stored before the bare renderer pointer is set, because renderer_ is
    // valid only as long as this element lives.
    d_->rendererSink_ = std::move(made);
    SetRenderer(CVideoRenderer::Of(d_->rendererSink_.get()));
    // Frames are shown by the clock unless the build says otherwise; BuildNetworkGraph turns this
    // off after linking.
    d_->renderer_->SetSync(true);
    WatchFrameSize();
    // The view takes the sink and hands it its window; neither keeps the other's owner.
    if (view)
        view->SetVideoSink(d_->rendererSink_.get());
    return kVideoOk;
}

VideoResult CVMR_Capture::AttachVideoWindow(IVideoView*)
{
    if (!d_->renderer_)
        return kVideoFail;
    // The video sink takes the view's window when the view is handed the sink (CreateRenderer).
    return kVideoNoInterface;
}

// Takes the size from the source's current format, tells the renderer to expect it and places the
// picture. Without a renderer the outcome of reading the format is returned; otherwise only
// PlaceVideo decides the result, and a format that could not be read keeps the earlier size.
VideoResult CVMR_Capture::InitVideoWindow(IVideoView* view)
{
    AttachVideoWindow(view);
    VideoResult result = kVideoNoInterface;
    if (IStreamConfig* config = FindStreamConfig()) {
        Capability current;
        result = config->GetFormat(current);
        if (Succeeded(result) && current.majorType == MajorType::Video && current.CarriesSize()) {
            d_->videoWidth_ = current.width;
            d_->videoHeight_ = current.height < 0 ? -current.height : current.height;
        }
    }
    if (!d_->renderer_)
        return result;
    d_->renderer_->SetExpectedSize(d_->videoWidth_, d_->videoHeight_);
    return PlaceVideo(view) ? kVideoOk : kVideoFail;
}

// Binds the device with the given path as source_. The result says only that a path was given and
// that devices were listed: it is also true when none matches or the matching one cannot be used,
// so callers must test source_ as well.
bool CVMR_Capture::FindCaptureDevice(const std::string& devicePath)
{
    // Assigned before the early returns, so the node of an earlier camera does not survive a
    // failed search.
    d_->exchange_.avcDeviceNode = FirewireNodeOfDevicePath(devicePath);
    if (devicePath.empty())
        return false;
    const std::vector<CaptureDeviceEntry> devices = d_->listCaptureDevices_();
    if (devices.empty())
        return false;
    for (const CaptureDeviceEntry& device : devices) {
        if (!EqualsIgnoringCase(device.devicePath, devicePath))
            continue;
        auto bound = std::make_unique<CCaptureSource>(device);
        if (bound->IsValid())
            d_->source_ = std::move(bound);
        else if (!bound->Problem().empty())
            Show(bound->Problem());  // not openable, busy, or no element for its bus
        // The first match ends the search even if it could not be bound.
        break;
    }
    return true;
}

// Finds the first node of the given type. Nodes whose type cannot be read are passed over, and
// nodeIndex is left untouched when the result is false.
bool CVMR_Capture::FindNodeOfType(ITopology& topology, std::uint32_t nodeType, std::uint32_t& nodeIndex)
{
    std::uint32_t count = 0;
    if (!topology.GetNumNodes(count))
        return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t type = 0;
        if (topology.GetNodeType(i, type) && type == nodeType) {
            nodeIndex = i;
            return true;
        }
    }
    return false;
}
