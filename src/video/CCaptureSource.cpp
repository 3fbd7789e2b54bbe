/*
 * Packs a local camera or a test pattern into a GStreamer bin and answers format questions from a
 * list gathered once in the constructor. The constructor sets bin as its last step, so a null bin
 * marks a source that could not be made, and ConnectTo and SetFormat then fail. SetFormat puts the
 * chosen format on the caps filter; until that has happened, GetFormat reports the first entry of
 * the list.
 */
#include "CCaptureSource.h"

#include "CapsCapabilities.h"
#include "FrameRates.h"

namespace {

Capability RawCapability(const char* fourCC, int width, int height, int index)
{
    Capability capability;
    capability.subtype = MediaSubtype::FromFourCC(fourCC);
    capability.width = width;
    capability.height = height;
    // The highest rate gives the shortest interval: 30 frames a second is about 33 ms, 7.5 is
    // about 133 ms.
    capability.minFrameInterval = IntervalFromRate(30);
    capability.maxFrameInterval = IntervalFromRate(7.5);
    capability.avgTimePerFrame = capability.minFrameInterval;
    capability.sourceStream = index;
    return capability;
}

}  // namespace

std::vector<Capability> CCaptureSource::TestPatternCapabilities()
{
    return {RawCapability("YUY2", 320, 240, 0), RawCapability("UYVY", 640, 480, 1),
            RawCapability("Y800", 320, 240, 2)};
}

CCaptureSource::CCaptureSource(const CaptureDeviceEntry& device)
{
    GstElementRef producer = device.testPattern ? MakeElement("videotestsrc") : MakeElement("v4l2src");
    GstElementRef filter = MakeElement("capsfilter", "format");
    GstElementRef newBin = MakeElement("bin", "Video Capture");
    if (!producer || !filter || !newBin)
        return;
    if (device.testPattern) {
        g_object_set(producer.get(), "is-live", TRUE, nullptr);
        gst_util_set_object_arg(G_OBJECT(producer.get()), "pattern", "ball");
        capabilities = TestPatternCapabilities();
    } else {
        // The node must be set before probing, because the change to READY opens it.
        g_object_set(producer.get(), "device", device.node.c_str(), nullptr);
        capabilities = ProbeCapabilities(producer.get());
    }
    // The bin holds both elements from here on, which lets formatFilter stay a plain pointer for
    // as long as bin lives.
    gst_bin_add_many(GST_BIN(newBin.get()), producer.get(), filter.get(), nullptr);
    // A failed link leaves bin null although capabilities is already filled, so validity is judged
    // by bin and not by the list.
    if (!gst_element_link(producer.get(), filter.get()))
        return;
    GstPadRef filterSource = Adopt(gst_element_get_static_pad(filter.get(), "src"));
    gst_element_add_pad(newBin.get(), gst_ghost_pad_new("src", filterSource.get()));
    formatFilter = filter.get();
    bin = std::move(newBin);
}

std::vector<Capability> CCaptureSource::ProbeCapabilities(GstElement* producer)
{
    std::vector<Capability> probed;
    // The element can report what the device itself supports only once the device is open. If
    // opening fails, the list stays empty.
    if (gst_element_set_state(producer, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
        GstPadRef pad = Adopt(gst_element_get_static_pad(producer, "src"));
        GstCapsRef caps(gst_pad_query_caps(pad.get(), nullptr));
        probed = CapabilitiesFromCaps(caps.get());
    }
    // Also runs after a failed change, so the element is back in NULL before it is put into the
    // bin.
    gst_element_set_state(producer, GST_STATE_NULL);
    return probed;
}

bool CCaptureSource::ConnectTo(GstElement* downstream)
{
    return bin && downstream && gst_element_link(bin.get(), downstream);
}

VideoResult CCaptureSource::GetNumberOfCapabilities(std::int32_t& count, std::int32_t& capsBlockSize)
{
    count = static_cast<std::int32_t>(capabilities.size());
    capsBlockSize = kVideoCapsBlockSize;
    return kVideoOk;
}

VideoResult CCaptureSource::GetStreamCaps(std::int32_t index, Capability& capability)
{
    // With three entries, 0 to 2 are accepted; -1 and 3 are refused and leave the caller's
    // capability untouched.
    if (index < 0 || index >= static_cast<std::int32_t>(capabilities.size()))
        return kVideoInvalidArg;
    capability = capabilities[index];
    return kVideoOk;
}

VideoResult CCaptureSource::GetFormat(Capability& format)
{
    if (formatApplied) {
        format = currentFormat;
        return kVideoOk;
    }
    if (capabilities.empty())
        return kVideoFail;
    format = capabilities.front();
    return kVideoOk;
}

VideoResult CCaptureSource::SetFormat(const Capability& format)
{
    GstCapsRef caps = CapsForCapability(format);
    if (!caps || !formatFilter)
        return kVideoInvalidArg;
    // The stored format changes only after the caps are set, so a refused format leaves the answer
    // of GetFormat as it was.
    g_object_set(formatFilter, "caps", caps.get(), nullptr);
    currentFormat = format;
    formatApplied = true;
    return kVideoOk;
}
