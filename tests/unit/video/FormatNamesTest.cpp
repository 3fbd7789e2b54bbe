/*
 * Checks how a video capability becomes the name shown to the user, and how subtypes are built
 * from four-character codes. Small builders make capabilities that differ in one respect, such as
 * size, header length, format type or major type, and a table pairs each with its expected name.
 * An empty result means no entry, which is not the same as the name "Unknown".
 */
#include "FormatNames.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* label;
    Capability capability;
    std::optional<std::string> expected;
};

// Leaves the format type, header size and major type at their defaults, which the cases below
// treat as a video header that carries a size.
Capability Sized(const char* fourCC, int width, int height)
{
    Capability c;
    c.subtype = MediaSubtype::FromFourCC(fourCC);
    c.width = width;
    c.height = height;
    return c;
}
Capability Short(const char* fourCC)  // a video information header too short to carry the size
{
    // The size is filled in on purpose: the name must leave it out because the header is too
    // short, not because it is zero.
    Capability c = Sized(fourCC, 640, 480);
    c.formatSize = 40;
    return c;
}
Capability NotVideoInfo(const char* fourCC)
{
    Capability c = Sized(fourCC, 640, 480);
    // Here the size is lost through the format type. For most subtypes this acts like a short
    // header, but YUY2 gets no entry at all instead of a plain "Video".
    c.formatType = FormatType::Other;
    return c;
}
Capability Special(MediaSubtype subtype, MajorType major)
{
    Capability c;
    c.subtype = subtype;
    c.majorType = major;
    return c;
}

TEST(FormatDisplayName, FollowsTheNamingTableInOrder)
{
    // Some names carry a fixed size whatever the capability says: Y800 at 640 x 480 is still shown
    // as 320 x 240. Others print the size as stored, including the negative height of a top-down
    // picture.
    const NameCase cases[] = {
        {"own video ignores its size", Sized("F7M3", 1, 2), "Video (800 x 480)"},
        {"own video without size", Short("F7M3"), "Video (800 x 480)"},
        {"IR 640 fixed", Sized("F7M2", 320, 240), "IR only (640 x 480)"},
        {"IR with size", Sized("F7M0", 320, 240), "IR only (320 x 240)"},
        {"IR without size", Short("F7M0"), "IR only"},
        {"IR top-down shows negative height", Sized("F7M0", 320, -240), "IR only (320 x -240)"},
        {"IR raw with size", Sized("Y160", 640, 480), "IR raw (640 x 480)"},
        {"IR raw without size", NotVideoInfo("Y160"), "IR raw"},
        {"mono fixed", Sized("Y800", 640, 480), "Mono video (320 x 240)"},
        {"UYVY sized", Sized("UYVY", 320, 240), "Video (320 x 240)"},
        {"YUY2 sized", Sized("YUY2", 800, 600), "Video (800 x 600)"},
        {"YUY2 short header", Short("YUY2"), "Video"},
        {"YUY2 not a video header gets no entry", NotVideoInfo("YUY2"), std::nullopt},
        {"RGB8 fixed", Special(MediaSubtypeRGB8(), MajorType::Video), "RGB8 (160 x 120)"},
        {"MPEG4 sized", Sized("mp4v", 640, 480), "MPEG4 (640 x 480)"},
        {"MPEG4 without size", Short("mp4v"), "MPEG4"},
        {"H.264 sized", Sized("H264", 640, 480), "H.264 (640 x 480)"},
        {"H.264 without size", NotVideoInfo("H264"), "H.264"},
        {"other video subtype", Sized("MJPG", 640, 480), "Unknown"},
        {"transport stream", Special(MediaSubtypeMpeg2Transport(), MajorType::Stream), "MPEG-2 Transport Stream"},
        {"transport subtype under video major type", Special(MediaSubtypeMpeg2Transport(), MajorType::Video), "Unknown"},
        {"other stream subtype", Special(MediaSubtype::FromFourCC("ABCD"), MajorType::Stream), "Unknown"},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(FormatDisplayName(c.capability), c.expected) << c.label;
}

TEST(MediaSubtype, FourCharacterIdentifiersHaveTheStandardTail)
{
    const MediaSubtype h264 = MediaSubtype::FromFourCC("H264");
    // The code must survive the round trip. It fills the first four bytes, and the remaining ones
    // are the same for each such subtype.
    EXPECT_EQ(h264.FourCC(), "H264");
    EXPECT_EQ(h264.bytes[0], 'H');
    EXPECT_EQ(h264.bytes[6], 0x10);
    EXPECT_EQ(h264.bytes[15], 0x71);
    // Codes are compared by their bytes, so case matters.
    EXPECT_NE(MediaSubtype::FromFourCC("mp4v"), MediaSubtype::FromFourCC("MP4V"));
    // This subtype is not made from a four-character code, so there is none to return.
    EXPECT_EQ(MediaSubtypeRGB8().FourCC(), "");
}

}  // namespace
