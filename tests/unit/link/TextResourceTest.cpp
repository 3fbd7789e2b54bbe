// Camera texts as the dialogs read them: narrow texts decoded so that nothing is lost when they
// are written back.
#include "TextResource.h"
#include "WideText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A narrow text read from the camera and written back unedited as a wide text: every character
// the camera held arrives, UTF-8 where the bytes are UTF-8, else each byte as its Latin-1
// character. Never a replacement character.
struct NarrowTextCase {
    const char* name;
    std::string cameraBytes;
    std::u16string writtenBack;
};

void PrintTo(const NarrowTextCase& c, std::ostream* out) { *out << c.name; }

class NarrowCameraTextWrittenBack : public testing::TestWithParam<NarrowTextCase> {};

TEST_P(NarrowCameraTextWrittenBack, KeepsEveryCharacter)
{
    const auto& c = GetParam();
    const ResourceValuePtr read(MakeStringValue(c.cameraBytes));
    const auto text = TextOfResource(read.get());
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(WideTextForCamera(*text), c.writtenBack);
}

std::string AllHighBytes()
{
    std::string bytes;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        bytes.push_back(static_cast<char>(byte));
    return bytes;
}

std::u16string AllHighLatin1()
{
    std::u16string text;
    for (char16_t unit = 0x80; unit <= 0xFF; ++unit)
        text.push_back(unit);
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NarrowCameraTextWrittenBack,
    testing::Values(
        NarrowTextCase{"Ascii", "Hall 3", u"Hall 3"},
        NarrowTextCase{"Utf8", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", u"Gr\u00fc\u00dfe \u20ac"},
        NarrowTextCase{"Utf8FourBytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
        NarrowTextCase{"Latin1", "Stra\xDF" "e 12\xB0" "C", u"Stra\u00df" u"e 12\u00b0" u"C"},
        NarrowTextCase{"Latin1LooksLikeALeadByte", "\xC3(", u"\u00c3("},
        NarrowTextCase{"Utf8WithOneStrayByteIsLatin1", "\xC3\xA9 \xE9", u"\u00c3\u00a9 \u00e9"},
        NarrowTextCase{"OverlongSlashIsLatin1", "\xC0\xAF", u"\u00c0\u00af"},
        NarrowTextCase{"EncodedSurrogateIsLatin1", "\xED\xA0\x80", u"\u00ed\u00a0\u0080"},
        NarrowTextCase{"EveryHighByte", AllHighBytes(), AllHighLatin1()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
