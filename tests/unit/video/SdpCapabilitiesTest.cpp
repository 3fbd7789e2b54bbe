/*
 * Checks how session descriptions are read into video capabilities. The tests build SDP text, pass
 * it to VideoStreamsFromSdp and compare the resulting streams by display name, source stream
 * number, subtype, size and frame intervals. Two helpers carry most of them: one puts a session
 * header before the media sections, the other reduces the streams to a list of names. The encoding
 * table calls CapabilityForEncoding directly, and one test feeds the output of DescribeVideoStream
 * back through the reader. The tests share no state and need no set order.
 */
#include "FormatNames.h"
#include "FrameRates.h"
#include "SdpCapabilities.h"
#include "StreamAttributes.h"

#include <gtest/gtest.h>

namespace {

// The media text is appended unchanged, so each of its lines has to bring its own CRLF, the last
// one included.
std::string Session(const std::string& medias)
{
    return "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=camera\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n" + medias;
}

std::vector<std::string> NamesOf(const std::vector<SdpVideoStream>& streams)
{
    std::vector<std::string> names;
    for (const auto& stream : streams)
        names.push_back(FormatDisplayName(stream.capability).value_or("<none>"));
    return names;
}

TEST(SdpCapabilities, EveryVideoMediaIsOneCapabilityInOrder)
{
    // The four video sections take their details from different places: x-dimensions with a rate
    // range, a single framerate, fmtp parameters, and for F7M3 the encoding name alone, which is
    // still expected to give 800 x 480.
    const std::string sdp = Session(
        "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\na=x-dimensions:640,480\r\n"
        "a=x-framerate-range:7.5-30\r\na=control:stream=0\r\n"
        "m=audio 0 RTP/AVP 0\r\na=control:stream=1\r\n"
        "m=video 0 RTP/AVP 97\r\na=rtpmap:97 MP4V-ES/90000\r\na=fmtp:97 profile-level-id=1;config=000001\r\n"
        "a=framerate:25\r\n"
        "m=video 0 RTP/AVP 98\r\na=rtpmap:98 raw/90000\r\n"
        "a=fmtp:98 sampling=YCbCr-4:2:2; width=320; height=240; depth=8\r\n"
        "m=video 0 RTP/AVP 99\r\na=rtpmap:99 F7M3/90000\r\n");
    const auto streams = VideoStreamsFromSdp(sdp);
    EXPECT_EQ(NamesOf(streams),
              (std::vector<std::string>{"H.264 (640 x 480)", "MPEG4", "Video (320 x 240)", "Video (800 x 480)"}));
    // Must hold before the indexing below: the name comparison above only records a failure and
    // lets the test run on.
    ASSERT_EQ(streams.size(), 4u);
    // The source numbers its streams by the media's place in the description, audio included.
    EXPECT_EQ(streams[0].capability.sourceStream, 0);
    // The audio section takes number 1, so the second video is 2 and the fourth is 4.
    EXPECT_EQ(streams[1].capability.sourceStream, 2);
    EXPECT_EQ(streams[3].capability.sourceStream, 4);
    // The display name says only "Video", so the subtype is checked to pin the pixel format that
    // the 4:2:2 sampling gives.
    EXPECT_EQ(streams[2].capability.subtype, MediaSubtype::FromFourCC("UYVY"));

    // Intervals run opposite to rates: the shortest interval gives the highest rate. The range
    // 7.5-30 therefore comes back with 30 from minFrameInterval and 7.5 from maxFrameInterval.
    const auto h264 = RateRangeFromIntervals(streams[0].capability.minFrameInterval,
                                             streams[0].capability.maxFrameInterval);
    ASSERT_TRUE(h264);
    EXPECT_FLOAT_EQ(h264->maxFrameRate, 30);
    EXPECT_FLOAT_EQ(h264->minFrameRate, 7.5f);
    // A single framerate fills both ends of the range, 25 and 25.
    const auto mp4v = RateRangeFromIntervals(streams[1].capability.minFrameInterval,
                                             streams[1].capability.maxFrameInterval);
    ASSERT_TRUE(mp4v);
    EXPECT_FLOAT_EQ(mp4v->maxFrameRate, 25);
    EXPECT_FLOAT_EQ(mp4v->minFrameRate, 25);
}

TEST(SdpCapabilities, EncodingNamesMapToSubtypes)
{
    struct Case {
        const char* encoding;
        const char* sampling;
        MajorType major;
        MediaSubtype subtype;
    };
    // H264 matches in either case. RAW depends on the sampling: 4:2:2 becomes UYVY, while RGB gets
    // an empty subtype. Unknown and empty encodings stay video with an empty subtype, and MP2T is
    // the one row whose major type is Stream.
    const Case cases[] = {
        {"H264", "", MajorType::Video, MediaSubtype::FromFourCC("H264")},
        {"h264", "", MajorType::Video, MediaSubtype::FromFourCC("H264")},
        {"MP4V-ES", "", MajorType::Video, MediaSubtype::FromFourCC("mp4v")},
        {"RAW", "YCbCr-4:2:2", MajorType::Video, MediaSubtype::FromFourCC("UYVY")},
        {"RAW", "RGB", MajorType::Video, MediaSubtype{}},
        {"MP2T", "", MajorType::Stream, MediaSubtypeMpeg2Transport()},
        {"F7M2", "", MajorType::Video, MediaSubtype::FromFourCC("F7M2")},
        {"Y160", "", MajorType::Video, MediaSubtype::FromFourCC("Y160")},
        {"JPEG2000", "", MajorType::Video, MediaSubtype{}},
        {"", "", MajorType::Video, MediaSubtype{}},
    };
    for (const Case& c : cases) {
        const Capability capability = CapabilityForEncoding(c.encoding, c.sampling);
        EXPECT_EQ(capability.majorType, c.major) << c.encoding;
        EXPECT_EQ(capability.subtype, c.subtype) << c.encoding;
    }
}

// Raw video in a GStreamer payload is announced as application data; its caps name the format.
TEST(SdpCapabilities, GstPayloadTakesTheSubtypeOfItsRawFormat)
{
    const struct {
        const char* name;
        std::string media;
        // Empty where the section must not be listed at all. Y160 is such a case here, although
        // the encoding table above maps that same name to a subtype.
        std::vector<std::string> names;
    } cases[] = {
        {"16-bit grey", "m=application 0 RTP/AVP 99\r\na=rtpmap:99 X-GST/90000\r\n"
                        "a=fmtp:99 caps=%s;capsversion=0\r\na=x-dimensions:320,240\r\n", {"IR raw (320 x 240)"}},
        {"not video", "m=application 0 RTP/AVP 99\r\na=rtpmap:99 X-GST/90000\r\na=fmtp:99 caps=%a\r\n", {}},
        {"not base64", "m=application 0 RTP/AVP 99\r\na=rtpmap:99 X-GST/90000\r\na=fmtp:99 caps=@@@\r\n", {}},
        {"no caps", "m=application 0 RTP/AVP 99\r\na=rtpmap:99 X-GST/90000\r\n", {}},
        {"other application data", "m=application 0 RTP/AVP 99\r\na=rtpmap:99 Y160/90000\r\n", {}},
    };
    for (const auto& c : cases) {
        std::string media = c.media;
        // %s and %a stand for encoded caps and are filled in here to keep the table readable. A
        // row holds at most one of them, so replacing the first match is enough; the other rows
        // pass through as written.
        if (const auto at = media.find("%s"); at != std::string::npos)
            media.replace(at, 2, "dmlkZW8veC1yYXcsIHdpZHRoPShpbnQpMzIwLCBoZWlnaHQ9KGludCkyNDAsIGZyYW1lcmF0ZT0oZnJhY3Rpb24pMzAvMSwgZm9ybWF0PShzdHJpbmcpR1JBWTE2X0xF");
        if (const auto at = media.find("%a"); at != std::string::npos)
            media.replace(at, 2, "YXVkaW8veC1yYXcsIGZvcm1hdD0oc3RyaW5nKVMxNkxFLCByYXRlPShpbnQpNDgwMDA=");
        EXPECT_EQ(NamesOf(VideoStreamsFromSdp(Session(media))), c.names) << c.name;
    }
}

TEST(SdpCapabilities, SizeAndRateComeFromTheFirstAttributeThatHoldsThem)
{
    struct Case {
        const char* label;
        const char* attributes;
        // When false, width and height in the row are fillers and are not compared.
        bool sized;
        int width, height;
        double highestRate;
    };
    // A rejected value counts as absent and the next source is tried: the range 30-7.5 is dropped
    // and framerate 15 is used. With nothing usable left, the rate is 30 and there is no size.
    // Where two sizes are given, the fmtp one wins, 64 x 48 over 176 x 144.
    const Case cases[] = {
        {"nothing said: no size, 30 fps", "", false, 0, 0, 30},
        {"framesize attribute", "a=framesize:96 352-288\r\n", true, 352, 288, 30},
        {"dimensions attribute", "a=x-dimensions:176,144\r\na=framerate:12.5\r\n", true, 176, 144, 12.5},
        {"payload parameters first", "a=fmtp:96 width=64; height=48\r\na=x-dimensions:176,144\r\n", true, 64, 48, 30},
        {"negative size not believed", "a=x-dimensions:-640,480\r\n", false, 0, 0, 30},
        {"huge size not believed", "a=x-dimensions:100000,100000\r\n", false, 0, 0, 30},
        {"garbage size not believed", "a=x-dimensions:640x480\r\n", false, 0, 0, 30},
        {"zero rate not believed", "a=framerate:0\r\n", false, 0, 0, 30},
        {"inverted range not believed", "a=x-framerate-range:30-7.5\r\na=framerate:15\r\n", false, 0, 0, 15},
        {"absurd rate not believed", "a=framerate:1e300\r\n", false, 0, 0, 30},
    };
    for (const Case& c : cases) {
        const auto streams =
            VideoStreamsFromSdp(Session(std::string("m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n") + c.attributes));
        ASSERT_EQ(streams.size(), 1u) << c.label;
        const Capability& capability = streams[0].capability;
        EXPECT_EQ(capability.CarriesSize(), c.sized) << c.label;
        if (c.sized) {
            EXPECT_EQ(capability.width, c.width) << c.label;
            EXPECT_EQ(capability.height, c.height) << c.label;
        }
        // The tolerance absorbs the whole-number interval: 30 fps is stored as 333,333 units of
        // 100 ns, which reads back as about 30.00003.
        EXPECT_NEAR(RateFromInterval(capability.minFrameInterval), c.highestRate, 0.001) << c.label;
    }
}

TEST(SdpCapabilities, WhatTheSimulatorWritesReadsBack)
{
    std::string media = "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n";
    // Each name and value pair becomes one "a=name:value" line, so writer and reader have to agree
    // on names and number formats. The rtpmap line is supplied by the test itself.
    for (const StreamAttribute& attribute : DescribeVideoStream(640, 480, 7.5, 30))
        media += "a=" + attribute.name + ":" + attribute.value + "\r\n";
    const auto streams = VideoStreamsFromSdp(Session(media));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(FormatDisplayName(streams[0].capability), "H.264 (640 x 480)");
    // 10,000,000 / 30 and 10,000,000 / 7.5, with the fraction dropped.
    EXPECT_EQ(streams[0].capability.minFrameInterval, 333'333);
    EXPECT_EQ(streams[0].capability.maxFrameInterval, 1'333'333);
}

TEST(SdpCapabilities, MalformedDescriptionsGiveWhatCanBeRead)
{
    const char* inputs[] = {
        "",
        "garbage",
        "m=video\r\n",
        "m=video 0 RTP/AVP\r\n",                      // no payload type
        "m=video 0 RTP/AVP 4000\r\na=rtpmap:4000 H264/90000\r\n",  // payload type out of range
        "m=application 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n",
        "\0\0\0m=video 0 RTP/AVP 96",
    };
    // These go in without the session header, so the reader also has to cope with text that does
    // not begin as a description.
    for (const char* input : inputs)
        EXPECT_TRUE(VideoStreamsFromSdp(input).empty()) << input;
    // A media without rtpmap is still listed, as unknown.
    const auto streams = VideoStreamsFromSdp(Session("m=video 0 RTP/AVP 96\r\n"));
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(FormatDisplayName(streams[0].capability), "Unknown");
}

}  // namespace
