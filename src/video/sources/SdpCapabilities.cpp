/*
 * Turns a session description into the list of video streams it offers. VideoStreamsFromSdp parses
 * the text and hands each media section to StreamOf, which takes the first payload type, looks up
 * the attributes for it, and fills a Capability with subtype, size and frame intervals.
 * CapabilityForEncoding chooses the subtype from the encoding name, except for GStreamer payloads,
 * whose subtype comes from the caps they carry. The text helpers return views, not copies, so
 * StreamOf must finish with them while the parsed message lives.
 */
#include "SdpCapabilities.h"

#include "RawVideoFormats.h"

#include "FrameRates.h"
#include "StreamAttributes.h"

#include <gst/sdp/sdp.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>

namespace {

// Used for both ends of the range when the description names no usable rate.
constexpr double kDefaultRate = 30.0;
// RTP assigns this number statically to MPEG-2 transport streams, so a description may omit the
// rtpmap line.
constexpr int kMpeg2TransportPayloadType = 33;

struct SdpMessageFree {
    void operator()(GstSDPMessage* message) const { gst_sdp_message_free(message); }
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The value of the attribute "<payload type> <rest>" for this payload type, i.e. <rest>.
std::optional<std::string_view> PayloadAttribute(const GstSDPMedia* media, const char* name,
                                                 int payloadType)
{
    // The blank is part of the prefix so that payload type 9 does not match a line for 96.
    const std::string prefix = std::to_string(payloadType) + " ";
    // GStreamer returns null past the last attribute of that name, which ends the loop.
    for (guint i = 0;; ++i) {
        const gchar* value = gst_sdp_media_get_attribute_val_n(media, name, i);
        if (!value)
            return std::nullopt;
        std::string_view text(value);
        if (text.starts_with(prefix))
            return Trim(text.substr(prefix.size()));
    }
}

// One parameter of an fmtp line "k1=v1; k2=v2".
std::optional<std::string_view> FormatParameter(std::string_view fmtp, std::string_view key)
{
    while (!fmtp.empty()) {
        const auto end = fmtp.find(';');
        const std::string_view pair = Trim(fmtp.substr(0, end));
        // Only the first equals sign splits, so base64 padding at the end of a caps value
        // survives.
        const auto equals = pair.find('=');
        if (equals != std::string_view::npos && EqualsIgnoringCase(Trim(pair.substr(0, equals)), key))
            return Trim(pair.substr(equals + 1));
        if (end == std::string_view::npos)
            break;
        fmtp.remove_prefix(end + 1);
    }
    return std::nullopt;
}

// Sources in order of preference: width and height in the fmtp line, the dimensions attribute,
// then framesize. One that is missing or does not parse lets the next be tried.
std::optional<VideoSize> SizeOf(const GstSDPMedia* media, std::optional<std::string_view> fmtp,
                                int payloadType)
{
    if (fmtp) {
        const auto width = FormatParameter(*fmtp, "width");
        const auto height = FormatParameter(*fmtp, "height");
        if (width && height) {
            const auto w = ParseSide(*width);
            const auto h = ParseSide(*height);
            if (w && h)
                return VideoSize{*w, *h};
        }
    }
    const std::string dimensions(kDimensionsAttribute);
    if (const gchar* value = gst_sdp_media_get_attribute_val(media, dimensions.c_str()))
        if (auto size = ParseDimensions(value))
            return size;
    // PayloadAttribute has removed the payload type, so it is put back: "framesize:96 640-480"
    // reaches ParseFrameSize as "96 640-480".
    if (const auto frameSize = PayloadAttribute(media, "framesize", payloadType))
        return ParseFrameSize(std::to_string(payloadType) + " " + std::string(*frameSize));
    return std::nullopt;
}

// A range is preferred over a single rate, and a single rate counts as both ends. A value that
// does not parse falls through to the next choice.
RateRange RatesOf(const GstSDPMedia* media)
{
    const std::string rangeName(kFrameRateRangeAttribute);
    if (const gchar* value = gst_sdp_media_get_attribute_val(media, rangeName.c_str()))
        if (auto range = ParseFrameRateRange(value))
            return *range;
    const std::string rateName(kFrameRateAttribute);
    if (const gchar* value = gst_sdp_media_get_attribute_val(media, rateName.c_str()))
        if (auto rate = ParseFrameRate(value))
            return {*rate, *rate};
    return {kDefaultRate, kDefaultRate};
}

std::optional<int> FirstPayloadType(const GstSDPMedia* media)
{
    const gchar* format = gst_sdp_media_get_format(media, 0);
    if (!format)
        return std::nullopt;
    const auto side = ParseSide(format);  // payload types are small positive numbers
    // RTP payload types have seven bits, hence the bound; zero is valid too and is matched by its
    // text below.
    if (side && *side <= 127)
        return *side;
    if (std::string_view(format) == "0")
        return 0;
    return std::nullopt;
}

// Yields none for audio, for a section without a payload type from 0 to 127, and for application
// data other than raw video in a GStreamer payload. A video section whose encoding gives no
// subtype is still listed, with the subtype left null.
std::optional<SdpVideoStream> StreamOf(const GstSDPMedia* media, int index)
{
    const gchar* kind = gst_sdp_media_get_media(media);
    if (!kind)
        return std::nullopt;
    const bool video = std::string_view(kind) == "video";
    // A GStreamer payload announces itself as application data whatever it carries.
    if (!video && std::string_view(kind) != "application")
        return std::nullopt;
    const auto payloadType = FirstPayloadType(media);
    if (!payloadType)
        return std::nullopt;

    SdpVideoStream stream;
    stream.payloadType = *payloadType;
    // An rtpmap of "96 H264/90000" gives the name H264; the clock rate after the slash is dropped.
    if (const auto rtpmap = PayloadAttribute(media, "rtpmap", *payloadType))
        stream.encodingName = std::string(rtpmap->substr(0, rtpmap->find('/')));
    else if (*payloadType == kMpeg2TransportPayloadType)
        stream.encodingName = "MP2T";

    const auto fmtp = PayloadAttribute(media, "fmtp", *payloadType);
    const auto sampling = fmtp ? FormatParameter(*fmtp, "sampling") : std::nullopt;
    stream.capability = CapabilityForEncoding(stream.encodingName, sampling.value_or(""));
    if (EqualsIgnoringCase(stream.encodingName, "X-GST")) {
        // Raw video inside a GStreamer payload: the subtype is that of the raw format.
        const auto caps = fmtp ? FormatParameter(*fmtp, "caps") : std::nullopt;
        const std::string fourCC = caps ? RawFormatOfGstPayload(*caps) : std::string();
        // RawFormatOfGstPayload gives an empty string for anything but raw video, and such a
        // section is dropped.
        if (fourCC.size() != 4)
            return std::nullopt;
        stream.capability.subtype = MediaSubtype::FromFourCC(fourCC);
    } else if (!video) {
        return std::nullopt;
    }
    // Counts media sections, including the skipped ones: audio at 0 and video at 1 gives 1.
    stream.capability.sourceStream = index;
    if (const auto size = SizeOf(media, fmtp, *payloadType)) {
        stream.capability.width = size->width;
        stream.capability.height = size->height;
        stream.capability.formatSize = kVideoInfoHeaderSize;
    } else {
        // Makes CarriesSize return false, so a name such as "H.264" appears without a size.
        stream.capability.formatSize = 0;  // a header without the size
    }
    const RateRange rates = RatesOf(media);
    // The ends swap places: 5 to 25 frames per second gives a minimum interval of 400000 and a
    // maximum of 2000000.
    stream.capability.minFrameInterval = IntervalFromRate(rates.highest);
    stream.capability.maxFrameInterval = IntervalFromRate(rates.lowest);
    stream.capability.avgTimePerFrame = stream.capability.minFrameInterval;
    return stream;
}

}  // namespace

Capability CapabilityForEncoding(std::string_view encodingName, std::string_view sampling)
{
    Capability capability;
    capability.majorType = MajorType::Video;
    capability.formatType = FormatType::VideoInfo;
    // The named cases come before the four-letter rule: "h264" gets its code in capitals, and MP2T
    // would otherwise pass as an ordinary code.
    if (EqualsIgnoringCase(encodingName, "H264"))
        capability.subtype = MediaSubtype::FromFourCC("H264");
    else if (EqualsIgnoringCase(encodingName, "MP4V-ES"))
        capability.subtype = MediaSubtype::FromFourCC("mp4v");
    else if (EqualsIgnoringCase(encodingName, "RAW") && EqualsIgnoringCase(sampling, "YCbCr-4:2:2"))
        capability.subtype = MediaSubtype::FromFourCC("UYVY");
    else if (EqualsIgnoringCase(encodingName, "MP2T")) {
        capability.majorType = MajorType::Stream;
        capability.subtype = MediaSubtypeMpeg2Transport();
    } else if (encodingName.size() == 4)
        capability.subtype = MediaSubtype::FromFourCC(encodingName);
    // Encodings that match no case, such as RAW with another sampling, leave with a null subtype.
    return capability;
}

std::vector<SdpVideoStream> VideoStreamsFromSdp(std::string_view sdpText)
{
    std::vector<SdpVideoStream> streams;
    GstSDPMessage* raw = nullptr;
    if (gst_sdp_message_new(&raw) != GST_SDP_OK)
        return streams;
    // Owns the message from here, so the early return after a failed parse frees it too.
    std::unique_ptr<GstSDPMessage, SdpMessageFree> message(raw);
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdpText.data()),
                                     static_cast<guint>(sdpText.size()), message.get()) != GST_SDP_OK)
        return streams;
    const guint count = gst_sdp_message_medias_len(message.get());
    for (guint i = 0; i < count; ++i)
        if (auto stream = StreamOf(gst_sdp_message_get_media(message.get(), i), static_cast<int>(i)))
            streams.push_back(std::move(*stream));
    return streams;
}
