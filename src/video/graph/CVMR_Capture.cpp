/*
 * Drives a built GStreamer pipeline through running, pausing, stopping and tear-down, and turns
 * its bus events into state changes. OnGraphEvent either ends a failed recording alone or stops
 * the whole graph, and then tells the handler. The ways that stop a graph go through
 * DrainRecording first, because the end of stream can reach the file only while data still flows.
 * The graph thread owns most fields and reads them without a lock; what other threads need is
 * copied under factsMutex_, while sinkMutex_ covers the renderer pointer and imageMutex_ the
 * snapshot buffer.
 */
#include "CVMR_CapturePrivate.h"

#include "CCaptureSource.h"
#include "IUiThreadServices.h"
#include "NetworkRecording.h"
#include "ThermalAnnotation.h"
#include "VideoDecoderSelection.h"
#include "VideoLog.h"

#include <QGuiApplication>

#include <algorithm>
#include <utility>
#include <vector>

CVMR_Capture::CVMR_Capture(IUiThreadServices& frame, std::uint16_t rtspPort)
    : d_(std::make_unique<Data>(frame, rtspPort))
{
    // Repeated gst_init calls do nothing, so every capture object can make its own.
    gst_init(nullptr, nullptr);
    RouteGStreamerLog();
    // Fonts for the colour bar and the marks exist only in a graphical application.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        d_->thermal_->SetAnnotator(&DrawThermalAnnotation);
}

CVMR_Capture::~CVMR_Capture()
{
    // Runs while d_ is still whole: the tear-down drains a recording, ends the streaming threads
    // and publishes, all through it.
    TearDown();
}

void CVMR_Capture::Show(const std::string& text)
{
    std::lock_guard lock(d_->factsMutex_);
    // Kept in quiet mode too, so LastMessage still tells why a quiet build failed; only the queue
    // of message boxes is skipped.
    d_->lastMessage_ = text;
    if (!d_->messagesQuiet_)
        d_->messages_.push_back(text);
}

std::string CVMR_Capture::LastMessage() const
{
    std::lock_guard lock(d_->factsMutex_);
    return d_->lastMessage_;
}

std::vector<std::string> CVMR_Capture::TakeMessages()
{
    std::lock_guard lock(d_->factsMutex_);
    // The exchange leaves an empty list, so a message goes out once, either here or through
    // Publish, whichever comes first.
    return std::exchange(d_->messages_, {});
}

std::string CVMR_Capture::LastGraphError() const
{
    std::lock_guard lock(d_->factsMutex_);
    return d_->lastGraphError_;
}

void CVMR_Capture::SetLastGraphError(std::string text)
{
    std::lock_guard lock(d_->factsMutex_);
    d_->lastGraphError_ = std::move(text);
}

std::string CVMR_Capture::RecordingPath() const
{
    std::lock_guard lock(d_->factsMutex_);
    return d_->recordingPath_;
}

void CVMR_Capture::SetRecordingPath(std::string path)
{
    std::lock_guard lock(d_->factsMutex_);
    d_->recordingPath_ = std::move(path);
}

void CVMR_Capture::SetRenderer(CVideoRenderer* made)
{
    std::lock_guard lock(d_->sinkMutex_);
    d_->renderer_ = made;
}

void CVMR_Capture::PostToGraphThread(std::function<void()> work)
{
    if (d_->graphThread_)
        d_->graphThread_(std::move(work));
    else
        d_->frame_.PostToUiThread(std::move(work));
}

int CVMR_Capture::DrainLimitMs() const
{
    // The set limit can only shorten the drain: 800 gives 800, while 9000 gives 5000.
    return std::min<int>(d_->drainLimitMs_, kDrainTimeoutMs);
}

// Gathers the graph thread's own fields without a lock and takes factsMutex_ just for the last
// message and the swap, so readers on other threads wait only briefly and never see half a set.
// The messages are left out on purpose: Published can be called repeatedly and must not hand them
// out again.
void CVMR_Capture::PublishFacts()
{
    GraphFacts facts;
    facts.state = d_->graphState_;
    facts.formatNames = d_->formatNames_;
    facts.selectedFormat = d_->selectedFormat_;
    facts.frameRates = d_->frameRates_;
    facts.frameRate = GetFrameRate();
    facts.videoWidth = d_->videoWidth_;
    facts.videoHeight = d_->videoHeight_;
    // Takes both the pipeline and its source; a build that got only as far as one of them counts
    // as no graph.
    facts.local.hasGraph = d_->graph_ && d_->source_;
    // The flag outlives a graph built for another device; an IEEE-1394 camera played after the
    // maker's USB camera is still reached by its own way, never through the USB one's.
    facts.local.hasExtensionUnit = d_->exchange_.hasExtensionUnit && d_->exchange_.avcDeviceNode.empty();
    facts.local.extensionDeviceNode = d_->exchange_.extensionDeviceNode;
    facts.local.extensionUnitId = d_->exchange_.extensionUnitId;
    facts.local.avcDeviceNode = d_->exchange_.avcDeviceNode;
    std::lock_guard lock(d_->factsMutex_);
    facts.lastMessage = d_->lastMessage_;
    d_->published_ = std::move(facts);
}

CVMR_Capture::GraphFacts CVMR_Capture::Publish()
{
    // PublishFacts locks factsMutex_ itself, so the lock here may be taken only after it has
    // returned.
    PublishFacts();
    std::lock_guard lock(d_->factsMutex_);
    GraphFacts facts = d_->published_;
    // The messages go into the returned copy alone; published_ keeps none.
    facts.messages = std::exchange(d_->messages_, {});
    return facts;
}

CVMR_Capture::GraphFacts CVMR_Capture::Published() const
{
    std::lock_guard lock(d_->factsMutex_);
    return d_->published_;
}

IStreamConfig* CVMR_Capture::FindStreamConfig() const
{
    return d_->source_ ? d_->source_->StreamConfig() : nullptr;
}

void CVMR_Capture::SetGraphEventHandler(std::function<void(const GraphEvent&)> handler)
{
    d_->graphEventHandler_ = std::move(handler);
}

void CVMR_Capture::SetVideoSizeHandler(std::function<void()> handler)
{
    d_->videoSizeHandler_ = std::move(handler);
}

std::uint64_t CVMR_Capture::FramesArrived() const
{
    std::lock_guard lock(d_->sinkMutex_);
    return d_->renderer_ ? d_->renderer_->FramesArrived() : 0;
}

void CVMR_Capture::GuardFileBranch(std::shared_ptr<FileBranchGuard> guard)
{
    // The hook lives in the bus watch, so without a watch there is nothing to set or clear.
    if (!d_->busWatch_)
        return;
    if (!guard) {
        d_->busWatch_->SetErrorHook({});
        return;
    }
    // The lambda holds a share of the guard, which therefore lives as long as the hook does, even
    // after the caller lets go of its own pointer.
    d_->busWatch_->SetErrorHook([guard](GstObject* source) { guard->CutIfFrom(source); });
}

// Tells a recording's failure from the graph's by the name of the element that reported it: first
// the network recording is asked whether the element is its own, then the names in the recording
// graph's file branch are compared. On a match the file is ended and true tells OnGraphEvent to
// leave the picture running.
bool CVMR_Capture::EndRecordingThatFailed(const GraphEvent& event)
{
    if (event.kind != GraphEvent::Kind::Error)
        return false;
    if (d_->networkRecording_ && d_->networkRecording_->Owns(event.source)) {
        // Moved out first, so that networkRecording_ is already empty while the recording stops;
        // the object itself goes when this block is left.
        const std::unique_ptr<NetworkRecording> ending = std::move(d_->networkRecording_);
        SetRecordingPath({});
        GuardFileBranch(nullptr);
        d_->lastRecordingEnding_ = ending->Stop(0);
        return true;
    }
    for (const GstElementRef& element : d_->recordingBranch_) {
        if (GST_OBJECT_NAME(element.get()) != event.source)
            continue;
        // The file keeps what was written; the picture goes on without the recording.
        GuardFileBranch(nullptr);
        // After this the loop must not go on, since the branch it walks has been taken apart;
        // hence the return below.
        DetachRecordingBranch();
        SetRecordingPath({});
        d_->lastRecordingEnding_ = NetworkRecording::Ending::CutShort;
        return true;
    }
    return false;
}

// Events of elements already taken out of the graph (a recording that ended) are history.
bool CVMR_Capture::IsInGraph(const std::string& elementName) const
{
    if (!d_->graph_)
        return false;
    // An event without a source name, or from the pipeline itself, counts as the graph's own.
    if (elementName.empty() || elementName == GST_OBJECT_NAME(d_->graph_.get()))
        return true;
    // The search also goes into nested bins, so elements inside the source bin or decodebin are
    // found. It returns a new reference, which Adopt releases again.
    return Adopt(gst_bin_get_by_name(GST_BIN(d_->graph_.get()), elementName.c_str())) != nullptr;
}

GraphEvent CVMR_Capture::NamedForOperator(GraphEvent event) const
{
    const bool fromSource = d_->source_ && d_->source_->Element() && event.source == GST_OBJECT_NAME(d_->source_->Element());
    // Every condition must hold before the text is replaced. Once a single frame has arrived the
    // group was evidently joined, and a text that already speaks of multicast says more than the
    // general one.
    if (d_->receivesMulticast_ && event.kind == GraphEvent::Kind::Error && fromSource && FramesArrived() == 0 &&
        event.text.find("multicast") == std::string::npos)
        event.text = "could not receive the camera's multicast stream: could not join its multicast group, or "
                     "the camera sends none";
    return event;
}

// The order matters: the decoder is set aside before anything stops the graph, a recording's own
// failure is sorted out before the error can count as the graph's, and the handler comes last,
// when state and error text are settled. The decoder check gets the event as it arrived, with
// GStreamer's own wording.
void CVMR_Capture::OnGraphEvent(const GraphEvent& arrived)
{
    if (!IsInGraph(arrived.source))
        return;
    const GraphEvent event = NamedForOperator(arrived);
    // A hardware decoder that fails before its first frame is not tried again: the camera's
    // recovery then builds the graph with the software decoder.
    if (!d_->hardwareDecoder_.empty() && HardwareDecoderFailedToStart(arrived, kVideoDecoderName, FramesArrived())) {
        qCWarning(lcVideo).noquote() << QString::fromStdString("hardware video decoder " + d_->hardwareDecoder_ +
                                                               " failed before its first frame (" + arrived.text +
                                                               "); the next builds decode in software");
        SetAsideHardwareDecoder(d_->hardwareDecoder_);
        // Cleared so that a further error from the same graph does not set the decoder aside a
        // second time.
        d_->hardwareDecoder_.clear();
    }
    // A recording that cannot write (the disk is full) ends alone; the picture goes on.
    if (EndRecordingThatFailed(event)) {
        if (d_->graphEventHandler_)
            d_->graphEventHandler_(event);
        // Leaves before the error text is stored and the graph stopped: LastGraphError speaks only
        // of errors that concern the graph itself.
        return;
    }
    // An error ends the graph's streaming, and an end of stream nobody asked for (the camera
    // ended its session) leaves nothing to show: either way the graph is stopped.
    const bool ended = event.kind != GraphEvent::Kind::Warning;
    if (event.kind == GraphEvent::Kind::Error)
        SetLastGraphError(event.text);
    // One fault often brings several errors; after the first the state is Stopped, and the later
    // ones no longer stop anything.
    if (ended && (d_->graphState_ == Running || d_->graphState_ == Paused)) {
        if (event.kind == GraphEvent::Kind::Error)
            DrainRecording();
        StopGraph();
    }
    ShowCaptureAccessProblem(event);
    if (d_->graphEventHandler_)
        d_->graphEventHandler_(event);
}

void CVMR_Capture::ShowCaptureAccessProblem(const GraphEvent& event)
{
    // A local device another program holds (or the user may not open) is named as such, once
    // the graph has stopped.
    const auto* capture = dynamic_cast<const CCaptureSource*>(d_->source_.get());
    // Null both without a source and for a source of another kind, such as a network camera's.
    if (capture == nullptr)
        return;
    const CaptureAccessProblem problem = CaptureAccessProblemOfGraphError(event);
    if (problem == CaptureAccessProblem::None)
        return;
    const std::string text = CaptureAccessMessage(problem, capture->Device().friendlyName, capture->Device().node);
    // A graph built quietly (a try the operator did not ask for) keeps its problems quiet too.
    if (d_->graphQuiet_) {
        // Show would go by messagesQuiet_, which may have been switched since this graph was
        // built; graphQuiet_ belongs to the graph.
        std::lock_guard lock(d_->factsMutex_);
        d_->lastMessage_ = text;
    } else {
        Show(text);
    }
}

void CVMR_Capture::OnFrameSize(std::int32_t width, std::int32_t height)
{
    // With 640x480 expected, a first frame of 640x512 is stored and reported; the next 640x512
    // changes nothing and returns here, as does a size of zero or less.
    if (width <= 0 || height <= 0 || (width == d_->videoWidth_ && height == d_->videoHeight_))
        return;
    d_->videoWidth_ = width;
    d_->videoHeight_ = height;
    if (d_->videoSizeHandler_)
        d_->videoSizeHandler_();
}

// Finishes whichever recording runs. A network recording ends through its own object. For the
// recording graph the steps are: resume if paused, wait for a first frame, send the end of stream
// into the file branch, wait until it has come through to the file writer, then detach the branch.
// A second call finds the branch list empty and does nothing more.
void CVMR_Capture::DrainRecording()
{
    StopNetworkRecording();
    if (d_->recordingBranch_.empty() || (d_->graphState_ != Running && d_->graphState_ != Paused))
        return;
    // The end of stream goes into the recording branch itself, so that it reaches the file also
    // when the source has died.
    if (d_->graphState_ == Paused && d_->mediaControl_ && Succeeded(d_->mediaControl_->Run()))
        d_->graphState_ = Running;
    // A recording stopped right after its start still gets its first frame, so that the file
    // is a playable one rather than a header without a stream.
    if (d_->fileWriterInput_)
        d_->fileWriterInput_->WaitForData(std::min(kFirstFrameTimeoutMs, DrainLimitMs()), d_->stopToken_);
    // Sent to the branch's sink pad, behind the tee, so the preview branch gets no end of stream.
    // gst_pad_send_event takes over the event, which is why it is not released here.
    if (GstPadRef entry = RecordingEntry())
        gst_pad_send_event(entry.get(), gst_event_new_eos());
    // Each of the two waits has its own limit: 2000 and 5000 ms by default, 500 and 500 with a
    // drain limit of 500. Without a writer input to watch, completion cannot be confirmed and the
    // ending counts as CutShort.
    const bool completed = d_->fileWriterInput_ && d_->fileWriterInput_->Wait(DrainLimitMs(), d_->stopToken_);
    d_->lastRecordingEnding_ = completed ? NetworkRecording::Ending::Complete : NetworkRecording::Ending::CutShort;
    DetachRecordingBranch();
    SetRecordingPath({});
}

// Works from any state, also on a graph that was only partly built, since each step checks for
// what it needs or resets a pointer that may be empty. The order carries the meaning: finish the
// file, stop the streaming, unlink the elements, drop the references, and publish at the end.
void CVMR_Capture::TearDown()
{
    DrainRecording();
    if ((d_->graphState_ == Paused || d_->graphState_ == Running) && d_->mediaControl_) {
        d_->mediaControl_->Stop();
        d_->graphState_ = Stopped;
    }
    // GStreamer takes elements apart only once they are shut down; this also ends the streaming
    // threads before the renderer they deliver to goes away.
    if (d_->graph_)
        gst_element_set_state(d_->graph_.get(), GST_STATE_NULL);
    // Has to come before source_ and graph_ are reset: the walk starts at the source's element and
    // removes from the pipeline.
    if (d_->source_ && d_->source_->Element() && d_->graph_)
        RemoveDownstream(d_->source_->Element());
    d_->mediaControl_.reset();
    d_->aviMux_.reset();
    d_->fileSink_.reset();
    // Waits for a FramesArrived call in progress on another thread; from here on such calls get 0,
    // and the sink below can be released.
    SetRenderer(nullptr);
    d_->rendererSink_.reset();
    d_->smartTee_.reset();
    d_->source_.reset();
    d_->decoder_.reset();
    d_->hardwareDecoder_.clear();
    d_->encoder_.reset();
    d_->networkTee_.reset();
    d_->recordingBranch_.clear();
    d_->fileWriterInput_.reset();
    // The watch goes after the graph has shut down: it released every message until then.
    d_->busWatch_.reset();
    d_->graphToken_.reset();
    d_->graph_.reset();
    {
        // A snapshot on another thread may be using the buffer; the lock lets it finish first.
        const std::lock_guard image(d_->imageMutex_);
        d_->imageBuffer_.reset();
    }
    SetRecordingPath({});
    d_->graphState_ = NoGraph;
    // Comes last, when graph_ and source_ are empty, so that other threads read NoGraph together
    // with hasGraph false.
    PublishFacts();
}

// Takes away everything behind filter, the far end first, and leaves filter itself in place. For
// source -> tee -> queue -> sink, called with the source, it removes the sink, then the queue,
// then the tee.
void CVMR_Capture::RemoveDownstream(GstElement* filter)
{
    std::vector<GstPadRef> pads;
    GstIterator* iterator = gst_element_iterate_src_pads(filter);
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(iterator, &item) == GST_ITERATOR_OK) {
        // The value only lends its pad and gives it up at the reset, so the list takes a reference
        // of its own. Collecting first also means the iterator is done with before links change.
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
        // gst_bin_remove works on direct children only. An element inside a nested bin goes with
        // that bin, and one already removed by way of another branch no longer has the pipeline as
        // its parent.
        if (GST_OBJECT_PARENT(downstream.get()) == GST_OBJECT(d_->graph_.get()))
            gst_bin_remove(GST_BIN(d_->graph_.get()), downstream.get());
    }
}

// Leaves the pipeline built, so StartStream can run it again; in Built, Stopped or NoGraph it does
// nothing.
void CVMR_Capture::StopGraph()
{
    if ((d_->graphState_ == Paused || d_->graphState_ == Running) && d_->mediaControl_) {
        DrainRecording();
        d_->mediaControl_->Stop();
        d_->graphState_ = Stopped;
    }
}

// Running goes to Paused, while Paused and Stopped go to Running; Built and NoGraph stay as they
// are. The result says only whether there is a run control: when Pause or Run fails, true is still
// returned and the state tells what happened.
bool CVMR_Capture::TogglePause()
{
    if (!d_->mediaControl_)
        return false;
    switch (d_->graphState_) {
    case Running:
        if (Succeeded(d_->mediaControl_->Pause()))
            d_->graphState_ = Paused;
        break;
    case Paused:
        // Leaving a pause restarts the stream through a full stop instead of resuming it, so a
        // recording's file has to be finished before that. The drain may itself have set the state
        // to Running; the stop that follows overrides it.
        DrainRecording();
        d_->mediaControl_->Stop();
        d_->graphState_ = Stopped;
        if (Succeeded(d_->mediaControl_->Run()))
            d_->graphState_ = Running;
        break;
    case Stopped:
        if (Succeeded(d_->mediaControl_->Run()))
            d_->graphState_ = Running;
        break;
    default:
        break;
    }
    return true;
}

// Starts a graph that is Built or Stopped. A paused one stays paused and still gives true; a
// failed start leaves the state unchanged, so the call can be repeated.
bool CVMR_Capture::StartStream()
{
    if (!d_->mediaControl_)
        return false;
    if (d_->graphState_ == Built || d_->graphState_ == Stopped) {
        if (Failed(d_->mediaControl_->Run())) {
            Show("Cannot start media stream");
            return false;
        }
        d_->graphState_ = Running;
    }
    return true;
}

// The accessors and setters of the object's state.

void CVMR_Capture::SetRtspPort(std::uint16_t port)
{
    d_->rtspPort_ = port;
}

std::uint16_t CVMR_Capture::RtspPort() const
{
    return d_->rtspPort_;
}

void CVMR_Capture::SetGraphThread(GraphBusWatch::Poster post)
{
    d_->graphThread_ = std::move(post);
}

void CVMR_Capture::SetStopToken(std::stop_token stop)
{
    d_->stopToken_ = std::move(stop);
}

void CVMR_Capture::SetDrainLimitMs(int limitMs)
{
    d_->drainLimitMs_ = limitMs;
}

void CVMR_Capture::SetMessagesQuiet(bool quiet)
{
    d_->messagesQuiet_ = quiet;
}

CVMR_Capture::State CVMR_Capture::state() const
{
    return d_->graphState_;
}

ThermalView& CVMR_Capture::Thermal() const
{
    return *d_->thermal_;
}

std::shared_ptr<ThermalView> CVMR_Capture::SharedThermal() const
{
    // The caller gets a share, so the view can outlive this object.
    return d_->thermal_;
}

void CVMR_Capture::SetRecordingFacts(const RecordingFacts& facts)
{
    d_->recordingFacts_->Set(facts);
}

NetworkRecording::Ending CVMR_Capture::LastRecordingEnding() const
{
    return d_->lastRecordingEnding_;
}

const std::vector<std::string>& CVMR_Capture::FormatNames() const
{
    // A reference to the live list, which the next build may change; copy it to keep it.
    return d_->formatNames_;
}

std::int32_t CVMR_Capture::SelectedFormat() const
{
    return d_->selectedFormat_;
}

const MediaSubtype& CVMR_Capture::CurrentSubtype() const
{
    return d_->currentSubtype_;
}

const std::vector<float>& CVMR_Capture::FrameRates() const
{
    return d_->frameRates_;
}

float CVMR_Capture::MaxFrameRate() const
{
    return d_->maxFrameRate_;
}

float CVMR_Capture::MinFrameRate() const
{
    return d_->minFrameRate_;
}

std::int32_t CVMR_Capture::VideoWidth() const
{
    return d_->videoWidth_;
}

std::int32_t CVMR_Capture::VideoHeight() const
{
    return d_->videoHeight_;
}

std::size_t CVMR_Capture::ImageBufferSize() const
{
    const std::lock_guard image(d_->imageMutex_);
    // Read under the same lock that SetImageBuffer holds while it changes size and buffer, so the
    // two are never seen out of step.
    return d_->imageBufferSize_;
}

bool CVMR_Capture::HasImageBuffer() const
{
    const std::lock_guard image(d_->imageMutex_);
    return d_->imageBuffer_ != nullptr;
}

const CVMR_Capture::ExchangeFacts& CVMR_Capture::LocalExchangeFacts() const
{
    return d_->exchange_;
}

bool CVMR_Capture::HasMediaControl() const
{
    return d_->mediaControl_ != nullptr;
}

GstElement* CVMR_Capture::Graph() const
{
    // Lent without a new reference, as are the source, decoder and renderer below: the pointer
    // must not be released by the caller nor kept beyond TearDown.
    return d_->graph_.get();
}

IVideoSource* CVMR_Capture::Source() const
{
    return d_->source_.get();
}

GstElement* CVMR_Capture::Decoder() const
{
    return d_->decoder_.get();
}

CVideoRenderer* CVMR_Capture::Renderer() const
{
    // Read without sinkMutex_, unlike in FramesArrived, because this accessor belongs to the graph
    // thread, which also sets the pointer.
    return d_->renderer_;
}

void CVMR_Capture::SetAreaBitmapPath(std::string path)
{
    d_->areaBitmapPath_ = std::move(path);
}

void CVMR_Capture::SetFormatNames(std::vector<std::string> names)
{
    d_->formatNames_ = std::move(names);
}

void CVMR_Capture::SetSelectedFormat(std::int32_t index)
{
    d_->selectedFormat_ = index;
}

void CVMR_Capture::SetState(State state)
{
    d_->graphState_ = state;
}

void CVMR_Capture::SetMediaControl(std::unique_ptr<IMediaControl> control)
{
    d_->mediaControl_ = std::move(control);
}

void CVMR_Capture::SetSource(std::unique_ptr<IVideoSource> made)
{
    // The source held before is destroyed here, and pointers obtained from Source() go stale with
    // it.
    d_->source_ = std::move(made);
}

void CVMR_Capture::SetFrameRates(std::vector<float> rates)
{
    d_->frameRates_ = std::move(rates);
}

void CVMR_Capture::SetCaptureDeviceLister(std::function<std::vector<CaptureDeviceEntry>()> lister)
{
    d_->listCaptureDevices_ = std::move(lister);
}

void CVMR_Capture::SetTopologyOpener(std::function<std::unique_ptr<ITopology>(const std::string& devicePath)> opener)
{
    d_->openTopology_ = std::move(opener);
}

void CVMR_Capture::SetImageBuffer(std::size_t size)
{
    const std::lock_guard image(d_->imageMutex_);
    d_->imageBufferSize_ = size;
    // The new bytes are not initialised; they have to be written before they are read.
    d_->imageBuffer_.reset(new std::uint8_t[size]);
}

// The maximum comes first. Both are floats, so a swapped pair would compile unnoticed.
void CVMR_Capture::SetFrameRateBounds(float maxRate, float minRate)
{
    d_->maxFrameRate_ = maxRate;
    d_->minFrameRate_ = minRate;
}
