#include "CVMR_Capture.h"

#include "CCaptureSource.h"
#include "IUiThreadServices.h"
#include "NetworkRecording.h"
#include "ThermalAnnotation.h"
#include "VideoLog.h"

#include <QGuiApplication>

#include <algorithm>
#include <utility>
#include <vector>

CVMR_Capture::CVMR_Capture(IUiThreadServices& frame, std::uint16_t rtspPort)
    : frame(frame), rtspPort(rtspPort)
{
    gst_init(nullptr, nullptr);
    RouteGStreamerLog();
    // Fonts for the colour bar and the marks exist only in a graphical application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        thermal_->SetAnnotator(&DrawThermalAnnotation);
}

CVMR_Capture::~CVMR_Capture()
{
    TearDown();
}

void CVMR_Capture::Show(const std::string& text)
{
    std::lock_guard lock(factsMutex);
    lastMessage = text;
    if (!messagesQuiet)
        messages.push_back(text);
}

std::string CVMR_Capture::LastMessage() const
{
    std::lock_guard lock(factsMutex);
    return lastMessage;
}

std::vector<std::string> CVMR_Capture::TakeMessages()
{
    std::lock_guard lock(factsMutex);
    return std::exchange(messages, {});
}

std::string CVMR_Capture::LastGraphError() const
{
    std::lock_guard lock(factsMutex);
    return lastGraphError;
}

void CVMR_Capture::SetLastGraphError(std::string text)
{
    std::lock_guard lock(factsMutex);
    lastGraphError = std::move(text);
}

std::string CVMR_Capture::RecordingPath() const
{
    std::lock_guard lock(factsMutex);
    return recordingPath;
}

void CVMR_Capture::SetRecordingPath(std::string path)
{
    std::lock_guard lock(factsMutex);
    recordingPath = std::move(path);
}

void CVMR_Capture::SetRenderer(CVideoRenderer* made)
{
    std::lock_guard lock(sinkMutex_);
    renderer_ = made;
}

void CVMR_Capture::PostToGraphThread(std::function<void()> work)
{
    if (graphThread)
        graphThread(std::move(work));
    else
        frame.PostToUiThread(std::move(work));
}

int CVMR_Capture::DrainLimitMs() const
{
    return std::min<int>(drainLimitMs, kDrainTimeoutMs);
}

void CVMR_Capture::PublishFacts()
{
    GraphFacts facts;
    facts.state = graphState;
    facts.formatNames = formatNames_;
    facts.selectedFormat = selectedFormat_;
    facts.frameRates = frameRates_;
    facts.frameRate = GetFrameRate();
    facts.videoWidth = videoWidth_;
    facts.videoHeight = videoHeight_;
    facts.local.hasGraph = graph_ && source_;
    // The flag outlives a graph built for another device; an IEEE-1394 camera played after the
    // maker's USB camera is still reached by its own way, never through the USB one's.
    facts.local.hasExtensionUnit = exchange_.hasExtensionUnit && exchange_.avcDeviceNode.empty();
    facts.local.extensionDeviceNode = exchange_.extensionDeviceNode;
    facts.local.extensionUnitId = exchange_.extensionUnitId;
    facts.local.avcDeviceNode = exchange_.avcDeviceNode;
    std::lock_guard lock(factsMutex);
    facts.lastMessage = lastMessage;
    published = std::move(facts);
}

CVMR_Capture::GraphFacts CVMR_Capture::Publish()
{
    PublishFacts();
    std::lock_guard lock(factsMutex);
    GraphFacts facts = published;
    facts.messages = std::exchange(messages, {});
    return facts;
}

CVMR_Capture::GraphFacts CVMR_Capture::Published() const
{
    std::lock_guard lock(factsMutex);
    return published;
}

IStreamConfig* CVMR_Capture::FindStreamConfig() const
{
    return source_ ? source_->StreamConfig() : nullptr;
}

void CVMR_Capture::SetGraphEventHandler(std::function<void(const GraphEvent&)> handler)
{
    graphEventHandler = std::move(handler);
}

void CVMR_Capture::SetVideoSizeHandler(std::function<void()> handler)
{
    videoSizeHandler = std::move(handler);
}

std::uint64_t CVMR_Capture::FramesArrived() const
{
    std::lock_guard lock(sinkMutex_);
    return renderer_ ? renderer_->FramesArrived() : 0;
}

void CVMR_Capture::GuardFileBranch(std::shared_ptr<FileBranchGuard> guard)
{
    if (!busWatch)
        return;
    if (!guard) {
        busWatch->SetErrorHook({});
        return;
    }
    busWatch->SetErrorHook([guard](GstObject* source) { guard->CutIfFrom(source); });
}

bool CVMR_Capture::EndRecordingThatFailed(const GraphEvent& event)
{
    if (event.kind != GraphEvent::Kind::Error)
        return false;
    if (networkRecording && networkRecording->Owns(event.source)) {
        const std::unique_ptr<NetworkRecording> ending = std::move(networkRecording);
        SetRecordingPath({});
        GuardFileBranch(nullptr);
        lastRecordingEnding = ending->Stop(0);
        return true;
    }
    for (const GstElementRef& element : recordingBranch) {
        if (GST_OBJECT_NAME(element.get()) != event.source)
            continue;
        // The file keeps what was written; the picture goes on without the recording.
        GuardFileBranch(nullptr);
        DetachRecordingBranch();
        SetRecordingPath({});
        lastRecordingEnding = NetworkRecording::Ending::CutShort;
        return true;
    }
    return false;
}

// Events of elements already taken out of the graph (a recording that ended) are history.
bool CVMR_Capture::IsInGraph(const std::string& elementName) const
{
    if (!graph_)
        return false;
    if (elementName.empty() || elementName == GST_OBJECT_NAME(graph_.get()))
        return true;
    return Adopt(gst_bin_get_by_name(GST_BIN(graph_.get()), elementName.c_str())) != nullptr;
}

GraphEvent CVMR_Capture::NamedForOperator(GraphEvent event) const
{
    const bool fromSource = source_ && source_->Element() && event.source == GST_OBJECT_NAME(source_->Element());
    if (receivesMulticast && event.kind == GraphEvent::Kind::Error && fromSource && FramesArrived() == 0 &&
        event.text.find("multicast") == std::string::npos)
        event.text = "could not receive the camera's multicast stream: could not join its multicast group, or "
                     "the camera sends none";
    return event;
}

void CVMR_Capture::OnGraphEvent(const GraphEvent& arrived)
{
    if (!IsInGraph(arrived.source))
        return;
    const GraphEvent event = NamedForOperator(arrived);
    // A recording that cannot write (the disk is full) ends alone; the picture goes on.
    if (EndRecordingThatFailed(event)) {
        if (graphEventHandler)
            graphEventHandler(event);
        return;
    }
    // An error ends the graph's streaming, and an end of stream nobody asked for (the camera
    // ended its session) leaves nothing to show: either way the graph is stopped.
    const bool ended = event.kind != GraphEvent::Kind::Warning;
    if (event.kind == GraphEvent::Kind::Error)
        SetLastGraphError(event.text);
    if (ended && (graphState == Running || graphState == Paused)) {
        if (event.kind == GraphEvent::Kind::Error)
            DrainRecording();
        StopGraph();
    }
    ShowCaptureAccessProblem(event);
    if (graphEventHandler)
        graphEventHandler(event);
}

void CVMR_Capture::ShowCaptureAccessProblem(const GraphEvent& event)
{
    // A local device another program holds (or the user may not open) is named as such, once
    // the graph has stopped.
    const auto* capture = dynamic_cast<const CCaptureSource*>(source_.get());
    if (capture == nullptr)
        return;
    const CaptureAccessProblem problem = CaptureAccessProblemOfGraphError(event);
    if (problem == CaptureAccessProblem::None)
        return;
    const std::string text = CaptureAccessMessage(problem, capture->Device().friendlyName, capture->Device().node);
    // A graph built quietly (a try the operator did not ask for) keeps its problems quiet too.
    if (graphQuiet) {
        std::lock_guard lock(factsMutex);
        lastMessage = text;
    } else {
        Show(text);
    }
}

void CVMR_Capture::OnFrameSize(std::int32_t width, std::int32_t height)
{
    if (width <= 0 || height <= 0 || (width == videoWidth_ && height == videoHeight_))
        return;
    videoWidth_ = width;
    videoHeight_ = height;
    if (videoSizeHandler)
        videoSizeHandler();
}

void CVMR_Capture::DrainRecording()
{
    StopNetworkRecording();
    if (recordingBranch.empty() || (graphState != Running && graphState != Paused))
        return;
    // The end of stream goes into the recording branch itself, so that it reaches the file also
    // when the source has died.
    if (graphState == Paused && mediaControl_ && Succeeded(mediaControl_->Run()))
        graphState = Running;
    // A recording stopped right after its start still gets its first frame, so that the file
    // is a playable one rather than a header without a stream.
    if (fileWriterInput)
        fileWriterInput->WaitForData(std::min(kFirstFrameTimeoutMs, DrainLimitMs()), stopToken);
    if (GstPadRef entry = RecordingEntry())
        gst_pad_send_event(entry.get(), gst_event_new_eos());
    const bool completed = fileWriterInput && fileWriterInput->Wait(DrainLimitMs(), stopToken);
    lastRecordingEnding = completed ? NetworkRecording::Ending::Complete : NetworkRecording::Ending::CutShort;
    DetachRecordingBranch();
    SetRecordingPath({});
}

void CVMR_Capture::TearDown()
{
    DrainRecording();
    if ((graphState == Paused || graphState == Running) && mediaControl_) {
        mediaControl_->Stop();
        graphState = Stopped;
    }
    // GStreamer takes elements apart only once they are shut down; this also ends the streaming
    // threads before the renderer they deliver to goes away.
    if (graph_)
        gst_element_set_state(graph_.get(), GST_STATE_NULL);
    if (source_ && source_->Element() && graph_)
        RemoveDownstream(source_->Element());
    mediaControl_.reset();
    aviMux_.reset();
    fileSink_.reset();
    SetRenderer(nullptr);
    rendererSink_.reset();
    smartTee_.reset();
    source_.reset();
    decoder_.reset();
    encoder_.reset();
    networkTee.reset();
    recordingBranch.clear();
    fileWriterInput.reset();
    // The watch goes after the graph has shut down: it released every message until then.
    busWatch.reset();
    graphToken.reset();
    graph_.reset();
    imageBuffer_.reset();
    SetRecordingPath({});
    graphState = NoGraph;
    PublishFacts();
}

void CVMR_Capture::RemoveDownstream(GstElement* filter)
{
    std::vector<GstPadRef> pads;
    GstIterator* iterator = gst_element_iterate_src_pads(filter);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        pads.push_back(AddRef(GST_PAD(g_value_get_object(&item))));
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(iterator);

    for (const GstPadRef& pad : pads) {
        GstPadRef peer = Adopt(gst_pad_get_peer(pad.get()));
        if (!peer)
            continue;
        GstElementRef downstream = Adopt(gst_pad_get_parent_element(peer.get()));
        if (!downstream)
            break;  // the connected pad cannot tell its element: the walk ends here
        RemoveDownstream(downstream.get());
        gst_pad_unlink(pad.get(), peer.get());
        if (GST_OBJECT_PARENT(downstream.get()) == GST_OBJECT(graph_.get()))
            gst_bin_remove(GST_BIN(graph_.get()), downstream.get());
    }
}

void CVMR_Capture::StopGraph()
{
    if ((graphState == Paused || graphState == Running) && mediaControl_) {
        DrainRecording();
        mediaControl_->Stop();
        graphState = Stopped;
    }
}

bool CVMR_Capture::TogglePause()
{
    if (!mediaControl_)
        return false;
    switch (graphState) {
    case Running:
        if (Succeeded(mediaControl_->Pause()))
            graphState = Paused;
        break;
    case Paused:
        DrainRecording();
        mediaControl_->Stop();
        graphState = Stopped;
        if (Succeeded(mediaControl_->Run()))
            graphState = Running;
        break;
    case Stopped:
        if (Succeeded(mediaControl_->Run()))
            graphState = Running;
        break;
    default:
        break;
    }
    return true;
}

bool CVMR_Capture::StartStream()
{
    if (!mediaControl_)
        return false;
    if (graphState == Built || graphState == Stopped) {
        if (Failed(mediaControl_->Run())) {
            Show("Cannot start media stream");
            return false;
        }
        graphState = Running;
    }
    return true;
}
