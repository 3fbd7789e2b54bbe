// A tile's stream: the smallest format of the SAME encoding that covers the tile, from the names
// the format box shows; IR raw stays IR raw, a camera without a smaller stream keeps its own.

#include "TileStreamChoice.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string> kCatalogue = {
    "H.264 (1280 x 720)",  // 0
    "H.264 (640 x 480)",   // 1
    "H.264 (320 x 240)",   // 2
    "IR raw (640 x 480)",  // 3
    "IR raw (320 x 240)",  // 4
    "",                    // 5: no format
    "MPEG4",               // 6: no size
    "IR only (160 x 120)", // 7
};

TEST(TileStreamChoice, ParsesTheBoxNames)
{
    EXPECT_EQ(ParseFormatName("H.264 (640 x 480)"), (NamedFormat{"H.264", 640, 480}));
    EXPECT_EQ(ParseFormatName("IR raw (320 x 240)"), (NamedFormat{"IR raw", 320, 240}));
    EXPECT_EQ(ParseFormatName("MPEG4"), (NamedFormat{"MPEG4", 0, 0}));
    EXPECT_EQ(ParseFormatName("Video (0 x 480)"), (NamedFormat{"Video (0 x 480)", 0, 0}));
}

TEST(TileStreamChoice, SmallestOfTheSameEncodingThatCoversTheTile)
{
    struct Case {
        const char* name;
        int playing;
        int width;
        int height;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"2x2 tile of a 1280 stream", 0, 400, 300, 1},
        {"3x3 tile", 0, 300, 200, 2},
        {"exactly the small size", 1, 320, 240, 2},
        {"tile wider than the middle", 2, 700, 400, 0},
        {"tile larger than any: the largest", 1, 1920, 1080, 0},
        {"IR raw stays IR raw", 3, 200, 150, 4},
        {"IR raw large tile", 4, 500, 400, 3},
        {"an encoding alone keeps its own", 7, 50, 50, 7},
        {"unsized playing format", 6, 100, 100, std::nullopt},
        {"no format playing", -1, 100, 100, std::nullopt},
        {"an empty entry playing", 5, 100, 100, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseTileFormat(kCatalogue, c.playing, c.width, c.height), c.expected);
    }
}

TEST(TileStreamChoice, FullStreamIsTheLargestOfTheEncoding)
{
    EXPECT_EQ(FullStreamFormat(kCatalogue, 2), 0);
    EXPECT_EQ(FullStreamFormat(kCatalogue, 4), 3);
    EXPECT_EQ(FullStreamFormat(kCatalogue, 6), std::nullopt);
}

}  // namespace
