// Snapshots and recordings of CVMR_Capture: the image grab, the snapshot file, the recording
// graph of a local camera and the recording of a network camera's stream.

#include "CVMR_CapturePrivate.h"


#include "AtomicFile.h"
#include "GstMediaControl.h"
#include "IUiThreadServices.h"

#include <QImage>

#include <gst/video/video.h>

#include <chrono>
#include <cstring>

namespace {

// Compressors by the name a recording asks for, and the GStreamer element that does the work.
struct Compressor {
    const char* friendlyName;
    const char* factory;
};
// Ties the requested name to the element that does the encoding; AddCompressor looks up
// kWantedCompressor here.
constexpr Compressor kCompressors[] = {{"ffdshow Video Codec", "avenc_mpeg4"}};
constexpr const char* kWantedCompressor = "ffdshow Video Codec";

bool EqualNoCase(const char* a, const char* b)
{
    return g_ascii_strcasecmp(a, b) == 0;
}

// The shown frame as a renderer delivers it: a 32-bit bitmap of positive height, bottom row first.
DeliveredImage DeliveredFrom(const QImage& shown)
{
    const QImage image = shown.convertToFormat(QImage::Format_RGB32);
    DeliveredImage delivered;
    delivered.header.width = image.width();
    delivered.header.height = image.height();
    delivered.header.bitCount = 32;
    // Four bytes per pixel leave no padding at the end of a row: 320 x 240 gives rows of 1280
    // bytes and 307200 bytes in all.
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 4;
    delivered.header.sizeImage = static_cast<std::uint32_t>(rowBytes * image.height());
    delivered.pixels.resize(rowBytes * image.height());
    // The image has its top row first, so the rows are copied in reverse: of 240 rows, row 0 lands
    // in row 239.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(&delivered.pixels[(image.height() - 1 - y) * rowBytes], image.constScanLine(y), rowBytes);
    return delivered;
}

}  // namespace

// The picture is fetched before imageMutex_ is taken, so the lock covers only the conversion and
// the copy.
std::int64_t CVMR_Capture::GrabImage(BitmapInfoHeader& header)
{
    const QImage shown = GetCurrentImage();
    const std::lock_guard image(d_->imageMutex_);
    return GrabImageOf(shown, header);
}

// Converts the picture to 24 bits into imageBuffer_ and returns the buffer's size, or -1 when
// there is no picture or no memory. The caller must hold imageMutex_; it is not taken here,
// because SnapshotFile already holds it and the mutex is not recursive.
std::int64_t CVMR_Capture::GrabImageOf(const QImage& shown, BitmapInfoHeader& header)
{
    if (shown.isNull())
        return -1;
    const DeliveredImage delivered = DeliveredFrom(shown);
    // Stands for the case that the conversion yields nothing: the header then still says 32 bits,
    // by which SnapshotFile recognises it.
    header = delivered.header;
    const std::size_t size = static_cast<std::size_t>(header.width) * std::abs(header.height) * 3;
    // The buffer is reused while the picture keeps its size and replaced when the size differs
    // from what AllocateImageBuffer or an earlier grab set up.
    if (!d_->imageBuffer_ || d_->imageBufferSize_ != size) {
        d_->imageBufferSize_ = size;
        d_->imageBuffer_.reset(new (std::nothrow) std::uint8_t[size]);
        if (!d_->imageBuffer_)
            return -1;
    }
    if (const std::optional<DeliveredImage> converted = ToTwentyFourBits(delivered)) {
        header = converted->header;
        // Bounded by the smaller of the two sizes, so neither the buffer nor the converted picture
        // is overrun.
        std::memcpy(d_->imageBuffer_.get(), converted->pixels.data(), std::min(size, converted->pixels.size()));
    }
    return static_cast<std::int64_t>(d_->imageBufferSize_);
}

// Holding sinkMutex_ during the call keeps the graph thread from clearing the renderer in the
// middle of it. Without a renderer the frame is empty.
CVideoRenderer::ShownFrame CVMR_Capture::CurrentFrame() const
{
    std::lock_guard lock(d_->sinkMutex_);
    return d_->renderer_ ? d_->renderer_->CurrentFrame() : CVideoRenderer::ShownFrame{};
}

std::optional<std::vector<std::uint8_t>> CVMR_Capture::SnapshotFile(const QImage& picture)
{
    // Held from the conversion until the pixels are copied out; otherwise a GrabImage on another
    // thread could replace the buffer in between.
    const std::lock_guard image(d_->imageMutex_);
    BitmapInfoHeader header{};
    // Only a picture converted into the buffer just now is written: never pixels from anywhere
    // else (a picture of another depth leaves the buffer as it was, and its header says so).
    if (GrabImageOf(picture, header) < 0 || header.bitCount != 24)
        return std::nullopt;
    DeliveredImage grabbed;
    grabbed.header = header;
    grabbed.pixels.assign(d_->imageBuffer_.get(), d_->imageBuffer_.get() + d_->imageBufferSize_);
    return SnapshotFileBytes(grabbed);
}

CVMR_Capture::SavedSnapshot CVMR_Capture::SaveSnapshot(const std::string& path)
{
    return SaveSnapshot(path, CurrentFrame());
}

// Works on one frame handed over by value, so the returned frame is the very one written to the
// file, even if newer ones have been shown since.
CVMR_Capture::SavedSnapshot CVMR_Capture::SaveSnapshot(const std::string& path, CVideoRenderer::ShownFrame frame)
{
    SavedSnapshot saved;
    saved.frame = std::move(frame);
    const std::optional<std::vector<std::uint8_t>> file = SnapshotFile(saved.frame.picture);
    if (!file) {
        // Without a file no frame is reported either.
        saved.frame = {};
        saved.problem = "there is no picture yet";
        return saved;
    }
    // An empty text means success, and only then is the byte count filled in.
    saved.problem = WriteFileAtomically(path, *file);
    if (saved.problem.empty())
        saved.bytes = file->size();
    return saved;
}

// Makes the encoder and adds it to the graph. False is not an error for ConnectCaptureStream,
// which then records the camera's video without a compressor.
bool CVMR_Capture::AddCompressor()
{
    for (const Compressor& compressor : kCompressors) {
        if (!EqualNoCase(compressor.friendlyName, kWantedCompressor))
            continue;
        GstElementRef made = MakeElement(compressor.factory, "ffdshow Video Decoder - m4v");
        if (!made || !AddToGraph(made.get()))
            return false;
        d_->encoder_ = std::move(made);
        return true;
    }
    return false;
}

// Builds the recording graph of a local camera but does not start it: on success the state is
// Built. Each failure that returns an error tears the graph down first.
VideoResult CVMR_Capture::BuildCaptureGraph(const std::string& devicePath, IVideoView* view,
                                            std::int32_t formatIndex, const std::string& filePath)
{
    const PublishOnReturn publish{*this};
    StartBuild();
    if (VideoResult result = CreateRenderer(view); Failed(result)) {
        Show("Cannot create Video Renderer");
        TearDown();
        return result;
    }
    // Covers three cases with one result: no device found, a device that could not be bound, and a
    // source the pipeline refused.
    if (!FindCaptureDevice(devicePath) || !d_->source_ || !AddToGraph(d_->source_->Element())) {
        TearDown();
        return kVideoNoSource;
    }
    // The result is ignored, so a source without a stream configuration is recorded in its current
    // format.
    EnumerateFormats(formatIndex);
    InitVideoWindow(view);
    if (VideoResult result = ConnectCaptureStream(filePath); Failed(result)) {
        TearDown();
        return result;
    }
    d_->mediaControl_ = std::make_unique<GstMediaControl>(d_->graph_.get());
    AllocateImageBuffer();
    SetRecordingPath(filePath);
    d_->graphState_ = Built;
    ReadFrameRates();
    return kVideoOk;
}

// Splits the source with a tee into a file branch (queue, optional converter and encoder, mux,
// writer) and a preview branch (queue, renderer). The renderer must exist already, and the guard
// is made last because it needs the linked pads.
VideoResult CVMR_Capture::ConnectCaptureStream(const std::string& filePath)
{
    d_->smartTee_ = MakeElement("tee", "Smart Tee");
    GstElementRef queue = MakeElement("queue");
    d_->aviMux_ = MakeElement("avimux", "AVI Mux");
    d_->fileSink_ = MakeElement("filesink", "File Writer");
    // Each branch has a queue and with it a streaming thread of its own. A tee feeds its branches
    // one after the other, so without queues the work of one would directly hold up the other.
    GstElementRef previewQueue = MakeElement("queue");
    for (const GstElementRef* element : {&d_->smartTee_, &queue, &d_->aviMux_, &d_->fileSink_, &previewQueue})
        if (!*element || !AddToGraph(element->get()))
            return kVideoCannotRender;
    // The recording branch may be taken off while the picture goes on.
    g_object_set(d_->smartTee_.get(), "allow-not-linked", TRUE, nullptr);
    // Every write goes straight to the file: a full disk is heard of at once.
    g_object_set(d_->fileSink_.get(), "location", filePath.c_str(), "buffer-mode", 2, nullptr);
    if (!d_->source_->ConnectTo(d_->smartTee_.get()))
        return kVideoCannotRender;

    // The branch is listed in the order of the data flow. RecordingEntry relies on the queue being
    // first, and DetachRecordingBranch goes through the list backwards.
    d_->recordingBranch_.push_back(AddRef(queue.get()));
    // End of the chain so far, to which the mux is linked: the encoder if there is one, else the
    // queue.
    GstElement* last = queue.get();
    if (AddCompressor()) {
        // The compressor takes planar 4:2:0; the camera's own layout is converted on the way.
        GstElementRef toEncoder = MakeElement("videoconvert");
        if (!toEncoder || !AddToGraph(toEncoder.get()) ||
            !gst_element_link_many(last, toEncoder.get(), d_->encoder_.get(), nullptr))
            return kVideoCannotRender;
        d_->recordingBranch_.push_back(AddRef(toEncoder.get()));
        d_->recordingBranch_.push_back(AddRef(d_->encoder_.get()));
        last = d_->encoder_.get();
    }
    d_->recordingBranch_.push_back(AddRef(d_->aviMux_.get()));
    d_->recordingBranch_.push_back(AddRef(d_->fileSink_.get()));
    if (!gst_element_link_many(d_->smartTee_.get(), queue.get(), nullptr) ||
        !gst_element_link_many(last, d_->aviMux_.get(), d_->fileSink_.get(), nullptr))
        return kVideoCannotRender;
    if (!gst_element_link_many(d_->smartTee_.get(), previewQueue.get(), d_->renderer_->Element(), nullptr))
        return kVideoCannotRender;
    // The latch watches the input of the writer, the last element of the branch, so it tells what
    // has got through the queue and the mux.
    GstPadRef writerInput = Adopt(gst_element_get_static_pad(d_->fileSink_.get(), "sink"));
    d_->fileWriterInput_ = std::make_unique<EndOfStreamLatch>(writerInput.get());
    GstPadRef entry = RecordingEntry();
    // The tee's pad is created by the link made above, so the peer can be asked for only now.
    GstPadRef teePad = Adopt(gst_pad_get_peer(entry.get()));
    std::vector<GstElement*> elements;
    for (const GstElementRef& element : d_->recordingBranch_)
        elements.push_back(element.get());
    GuardFileBranch(std::make_shared<FileBranchGuard>(teePad.get(), entry.get(), elements));
    return kVideoOk;
}

// The sink pad of the branch's first element, where the tee feeds it; null when there is no
// branch.
GstPadRef CVMR_Capture::RecordingEntry() const
{
    if (d_->recordingBranch_.empty())
        return nullptr;
    return Adopt(gst_element_get_static_pad(d_->recordingBranch_.front().get(), "sink"));
}

// Takes the file branch off the tee while the preview goes on. A second call finds an empty branch
// and has nothing to unlink or stop.
void CVMR_Capture::DetachRecordingBranch()
{
    // The guard refers to the pads and elements of the branch, so it is withdrawn before they are
    // taken apart.
    GuardFileBranch(nullptr);
    GstPadRef entry = RecordingEntry();
    if (GstPadRef teePad = entry ? Adopt(gst_pad_get_peer(entry.get())) : nullptr) {
        gst_pad_unlink(teePad.get(), entry.get());
        // The tee made this pad on request when the branch was linked, so it has to be given back
        // explicitly.
        gst_element_release_request_pad(d_->smartTee_.get(), teePad.get());
    }
    // The finished file is left alone: the branch no longer follows the graph's state, so a run
    // after this cannot open and empty the file again. Downstream first: a thread waiting in the
    // writer is released before its upstream element is stopped.
    for (auto element = d_->recordingBranch_.rbegin(); element != d_->recordingBranch_.rend(); ++element) {
        gst_element_set_locked_state(element->get(), TRUE);
        gst_element_set_state(element->get(), GST_STATE_NULL);
    }
    d_->recordingBranch_.clear();
    d_->fileWriterInput_.reset();
}

// Attaches a recording to the tee of the network graph. It is refused without such a tee, while
// another recording exists, or unless the graph is running or paused.
bool CVMR_Capture::StartNetworkRecording(const std::string& filePath)
{
    if (!d_->networkTee_ || d_->networkRecording_ || (d_->graphState_ != Running && d_->graphState_ != Paused))
        return false;
    const std::int64_t startUtcMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::system_clock::now().time_since_epoch())
                                        .count();
    // Called whenever the recording wants its facts: the shared facts and the scale are read
    // afresh, while the start time stays the one taken here. The shared pointers are captured by
    // value, so the function does not depend on this object's lifetime.
    auto facts = [shared = d_->recordingFacts_, view = d_->thermal_, startUtcMs] {
        RecordingFacts now = shared->Get();
        now.scale = view->Scale();
        now.startUtcMs = startUtcMs;
        return now;
    };
    d_->networkRecording_ = NetworkRecording::Start(d_->graph_.get(), d_->networkTee_.get(), d_->networkCoding_, filePath,
                                                    GetFrameRate(), facts, PictureView());
    // Checked before the guard and the path are set, so a failed start leaves both as they were.
    if (!d_->networkRecording_)
        return false;
    GuardFileBranch(d_->networkRecording_->MakeGuard());
    SetRecordingPath(filePath);
    return true;
}

// The view that colours the picture track: only for 16-bit counts, and only when wanted.
std::shared_ptr<const ThermalView> CVMR_Capture::PictureView() const
{
    if (!d_->pictureTrack_.load() || d_->networkCoding_ != NetworkRecording::Coding::Raw)
        return nullptr;
    GstPadRef entry = Adopt(gst_element_get_static_pad(d_->networkTee_.get(), "sink"));
    // The pad has no caps before the stream is negotiated; the result is then null and the
    // recording starts without a picture track.
    GstCaps* caps = entry ? gst_pad_get_current_caps(entry.get()) : nullptr;
    GstVideoInfo info;
    const bool counts = caps && gst_video_info_from_caps(&info, caps) &&
                        GST_VIDEO_INFO_FORMAT(&info) == GST_VIDEO_FORMAT_GRAY16_LE;
    if (caps)
        gst_caps_unref(caps);
    return counts ? d_->thermal_ : nullptr;
}

// Read by PictureView when a recording starts, so a change affects the next recording and not the
// current one. The flag is atomic and may be set from another thread.
void CVMR_Capture::SetPictureTrack(bool on)
{
    d_->pictureTrack_.store(on);
}

bool CVMR_Capture::NetworkRecordingHasPictureTrack() const
{
    return d_->networkRecording_ && d_->networkRecording_->HasPictureTrack();
}

bool CVMR_Capture::NetworkRecordingHasBegun() const
{
    return d_->networkRecording_ && d_->networkRecording_->HasBegun();
}

// Ends the recording and returns how it ended. Without a recording the last ending is returned, so
// a repeated call gives the same answer; before the first recording that is Complete.
NetworkRecording::Ending CVMR_Capture::StopNetworkRecording()
{
    if (!d_->networkRecording_)
        return d_->lastRecordingEnding_;
    // Moved out first, so networkRecording_ is already empty while Stop waits and the queries
    // about the recording answer false.
    const std::unique_ptr<NetworkRecording> ending = std::move(d_->networkRecording_);
    SetRecordingPath({});
    GuardFileBranch(nullptr);
    // The wait for the remaining data is given the drain limit and the stop token; the path and
    // the guard have been withdrawn before it starts.
    d_->lastRecordingEnding_ = ending->Stop(DrainLimitMs(), d_->stopToken_);
    return d_->lastRecordingEnding_;
}
