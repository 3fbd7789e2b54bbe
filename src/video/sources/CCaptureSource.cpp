/*
 * Turns a local capture device, or a synthetic one, into a bin with a single "src" pad and a list
 * of formats to choose from. The constructor has MakeProducer build the bus-specific front and
 * fill the format list, then adds the caps filter and the ghost pad. SetFormat later fixes the
 * filter's caps and lets PlaceDecoder put a decoder in or take it out behind the filter. The ghost
 * pad stays the same throughout and only its target moves, so the link made by ConnectTo survives
 * a change of format.
 */
#include "CCaptureSource.h"

#include "CapsCapabilities.h"
#include "FrameRates.h"
#include "VideoLog.h"

#include <cinttypes>
#include <cstdio>

namespace {

// The shortest interval comes from the highest rate: 30 frames/s gives the minimum, 7.5 the
// maximum, four times as long. The index becomes sourceStream and matches the entry's place in its
// list.
Capability MakeCapability(const char* fourCC, int width, int height, int index)
{
    Capability capability;
    capability.subtype = MediaSubtype::FromFourCC(fourCC);
    capability.width = width;
    capability.height = height;
    capability.minFrameInterval = IntervalFromRate(30);
    capability.maxFrameInterval = IntervalFromRate(7.5);
    capability.avgTimePerFrame = capability.minFrameInterval;
    capability.sourceStream = index;
    return capability;
}

std::string GuidText(std::uint64_t guid)
{
    // Sixteen hexadecimal digits and the terminator take 17 of the 20 bytes. Leading zeros are
    // kept: 255 becomes 00000000000000ff.
    char text[20];
    std::snprintf(text, sizeof text, "%016" PRIx64, guid);
    return text;
}

// The producer of an IEEE-1394 AV/C device: DV from the bus, demultiplexed and decoded.
GstElementRef MakeDvProducer(std::uint64_t guid)
{
    GError* error = nullptr;
    const std::string description = "dv1394src guid=" + std::to_string(guid) + " ! dvdemux ! dvdec";
    // TRUE gives the bin ghost pads for unlinked pads, so dvdec's output becomes the bin's "src",
    // the pad that ProbeCapabilities asks for.
    GstElement* made = gst_parse_bin_from_description(description.c_str(), TRUE, &error);
    if (error != nullptr)
        g_error_free(error);
    // The new bin has a floating reference; sinking it first gives Adopt a real one to own.
    return made != nullptr ? Adopt(GST_ELEMENT(gst_object_ref_sink(made))) : GstElementRef();
}

}  // namespace

std::vector<Capability> CCaptureSource::TestPatternCapabilities()
{
    return {MakeCapability("YUY2", 320, 240, 0), MakeCapability("UYVY", 640, 480, 1),
            MakeCapability("Y800", 320, 240, 2)};
}

std::vector<Capability> CCaptureSource::JpegTestPatternCapabilities()
{
    return {MakeCapability("MJPG", 320, 240, 0), MakeCapability("MJPG", 640, 480, 1)};
}

// Returns the front element with capabilities_ filled, or an empty reference, with problem_ set
// where a reason is known. Synthetic devices take their fixed lists and skip the access check and
// the probe.
GstElementRef CCaptureSource::MakeProducer(const CaptureDeviceEntry& device)
{
    if (device.testPattern) {
        GstElementRef pattern = MakeElement("videotestsrc");
        if (!pattern)
            return pattern;
        g_object_set(pattern.get(), "is-live", TRUE, nullptr);
        gst_util_set_object_arg(G_OBJECT(pattern.get()), "pattern", "ball");
        if (!device.jpegTestPattern) {
            capabilities_ = TestPatternCapabilities();
            return pattern;
        }
        // A camera that sends MJPEG: the pattern encoded, inside a bin of its own.
        GstElementRef encoder = MakeElement("jpegenc");
        GstElementRef producer = MakeElement("bin", "JPEG Test Pattern");
        if (!encoder || !producer)
            return {};
        gst_bin_add_many(GST_BIN(producer.get()), pattern.get(), encoder.get(), nullptr);
        gst_element_link(pattern.get(), encoder.get());
        // The ghost pad lets the constructor link this bin to the filter just like a single
        // element.
        GstPadRef encoded = Adopt(gst_element_get_static_pad(encoder.get(), "src"));
        gst_element_add_pad(producer.get(), gst_ghost_pad_new("src", encoded.get()));
        capabilities_ = JpegTestPatternCapabilities();
        return producer;
    }
    // The device node is tried before any element is made, so that a refused open is reported as
    // an access problem and not as a missing format.
    const CaptureAccessProblem access = CaptureAccessProblemOfErrno(OpenErrorOf(device.node));
    if (access != CaptureAccessProblem::None) {
        problem_ = CaptureAccessMessage(access, device.friendlyName, device.node);
        return {};
    }
    GstElementRef producer;
    switch (device.bus) {
    case CaptureBus::V4l2:
        producer = MakeElement("v4l2src");
        if (producer)
            g_object_set(producer.get(), "device", device.node.c_str(), nullptr);
        break;
    case CaptureBus::Iidc1394:
        producer = MakeElement("dc1394src");
        if (producer)
            g_object_set(producer.get(), "guid", GuidText(device.guid).c_str(), nullptr);
        else
            problem_ = "The IEEE-1394 camera \"" + device.friendlyName +
                      "\" cannot be played: GStreamer's IIDC source (dc1394src, package "
                      "gstreamer1.0-plugins-bad) is not installed.";
        break;
    case CaptureBus::Dv1394:
        producer = MakeDvProducer(device.guid);
        if (!producer)
            problem_ = "The IEEE-1394 device \"" + device.friendlyName +
                      "\" cannot be played: GStreamer's DV elements (dv1394src, dvdemux, dvdec, package "
                      "gstreamer1.0-plugins-good) are not installed.";
        break;
    }
    if (producer)
        capabilities_ = ProbeCapabilities(producer.get());
    return producer;
}

// bin_ is assigned last, so IsValid is true only when the whole chain stands. After an early
// return formatFilter_ is still null, which makes SetFormat refuse, and problem_ keeps whatever
// MakeProducer found.
CCaptureSource::CCaptureSource(const CaptureDeviceEntry& device) : device_(device)
{
    GstElementRef producer = MakeProducer(device);
    GstElementRef filter = MakeElement("capsfilter", "format");
    GstElementRef newBin = MakeElement("bin", "Video Capture");
    if (!producer || !filter || !newBin)
        return;
    gst_bin_add_many(GST_BIN(newBin.get()), producer.get(), filter.get(), nullptr);
    if (!gst_element_link(producer.get(), filter.get()))
        return;
    GstPadRef filterSource = Adopt(gst_element_get_static_pad(filter.get(), "src"));
    ghost_ = gst_ghost_pad_new("src", filterSource.get());
    gst_element_add_pad(newBin.get(), ghost_);
    formatFilter_ = filter.get();
    bin_ = std::move(newBin);
}

std::vector<Capability> CCaptureSource::ProbeCapabilities(GstElement* producer)
{
    std::vector<Capability> probed;
    // The element opens the device on the way to READY, and only then can its caps query tell the
    // device's own formats from everything the element supports. A device that does not get there
    // yields an empty list.
    if (gst_element_set_state(producer, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        GstPadRef pad = Adopt(gst_element_get_static_pad(producer, "src"));
        GstCapsRef caps(gst_pad_query_caps(pad.get(), nullptr));
        probed = CapabilitiesFromCaps(caps.get());
    }
    // Done after a failed change too, so the device is released until the graph starts it.
    gst_element_set_state(producer, GST_STATE_NULL);
    return probed;
}

// Four cases: a decoder that is present and still wanted stays, one no longer wanted is removed, a
// missing one is added, and with none present or wanted nothing changes. Going from MJPG to YUY2,
// for example, takes the decoder out and points the ghost pad back at the filter.
bool CCaptureSource::PlaceDecoder(const MediaSubtype& subtype)
{
    const char* wanted = CaptureDecoderFor(subtype);
    if (decoder_ != nullptr) {
        if (wanted != nullptr)
            return true;  // one decoder serves every compressed format offered
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghost_), nullptr);
        // An element must be in NULL before its last reference goes, and removal drops the bin's
        // reference; decoder_ must not be used after that.
        gst_element_set_state(decoder_, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(bin_.get()), decoder_);  // unlinks it from the filter
        decoder_ = nullptr;
        GstPadRef filterSource = Adopt(gst_element_get_static_pad(formatFilter_, "src"));
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghost_), filterSource.get());
        return true;
    }
    if (wanted == nullptr)
        return true;
    GstElementRef made = MakeElement(wanted, "Capture Decoder");
    if (!made || !gst_bin_add(GST_BIN(bin_.get()), made.get()))
        return false;
    // The ghost pad holds the filter's output until the decoder takes it.
    gst_ghost_pad_set_target(GST_GHOST_PAD(ghost_), nullptr);
    // On failure the ghost pad gets the filter's output back, so the chain is as it was and
    // decoder_ stays null.
    if (!gst_element_link(formatFilter_, made.get())) {
        gst_bin_remove(GST_BIN(bin_.get()), made.get());
        GstPadRef filterSource = Adopt(gst_element_get_static_pad(formatFilter_, "src"));
        gst_ghost_pad_set_target(GST_GHOST_PAD(ghost_), filterSource.get());
        return false;
    }
    GstPadRef decoded = Adopt(gst_element_get_static_pad(made.get(), "src"));
    gst_ghost_pad_set_target(GST_GHOST_PAD(ghost_), decoded.get());
    // A newly added child starts in NULL. If the bin is already running, the decoder would
    // otherwise handle no data.
    gst_element_sync_state_with_parent(made.get());
    decoder_ = made.get();
    return true;
}

bool CCaptureSource::ConnectTo(GstElement* downstream)
{
    return bin_ && downstream && gst_element_link(bin_.get(), downstream);
}

VideoResult CCaptureSource::GetNumberOfCapabilities(std::int32_t& count, std::int32_t& capsBlockSize)
{
    count = static_cast<std::int32_t>(capabilities_.size());
    capsBlockSize = kVideoCapsBlockSize;
    return kVideoOk;
}

VideoResult CCaptureSource::GetStreamCaps(std::int32_t index, Capability& capability)
{
    if (index < 0 || index >= static_cast<std::int32_t>(capabilities_.size()))
        return kVideoInvalidArg;
    capability = capabilities_[index];
    return kVideoOk;
}

VideoResult CCaptureSource::GetFormat(Capability& format)
{
    // Until a format is applied, the first one listed is reported, though the filter does not
    // enforce it yet.
    if (formatApplied_) {
        format = currentFormat_;
        return kVideoOk;
    }
    if (capabilities_.empty())
        return kVideoFail;
    format = capabilities_.front();
    return kVideoOk;
}

// The steps that can fail come first. If the caps cannot be made or the decoder cannot be placed,
// the filter's caps and currentFormat_ keep their earlier values.
VideoResult CCaptureSource::SetFormat(const Capability& format)
{
    GstCapsRef caps = CapsForCapability(format);
    if (!caps || !formatFilter_)
        return kVideoInvalidArg;
    if (!PlaceDecoder(format.subtype)) {
        qCWarning(lcVideo) << "no decoder for the capture format" << format.subtype.FourCC().c_str();
        return kVideoFail;
    }
    g_object_set(formatFilter_, "caps", caps.get(), nullptr);
    currentFormat_ = format;
    formatApplied_ = true;
    return kVideoOk;
}
