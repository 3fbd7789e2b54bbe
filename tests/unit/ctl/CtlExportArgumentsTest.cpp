// The command line of vexo-ctl export: what it takes, and what it refuses with a reason.
#include "CtlExportArguments.h"

#include <gtest/gtest.h>

namespace {

TEST(CtlExportArguments, TakesFramesTimesFormatsAndRegions)
{
    std::string error;
    // The file name may stand before the options, as here, or between them, as in the second
    // command line.
    auto frames = ParseExportArguments({"r.mkv", "--to", "out", "--format", "tiff-float", "--frames", "3-9",
                                        "--emissivity", "0.9"},
                                       error);
    ASSERT_TRUE(frames) << error;
    EXPECT_EQ(frames->file, "r.mkv");
    EXPECT_EQ(frames->folder, "out");
    EXPECT_EQ(frames->format, ExportFormat::TiffFloat);
    EXPECT_EQ(frames->frames, (std::pair<int, int>{3, 9}));
    // The correction is optional: it is set here by --emissivity and stays empty in the second
    // command line, which lacks that option.
    ASSERT_TRUE(frames->correction);
    EXPECT_DOUBLE_EQ(frames->correction->emissivity, 0.9);

    auto regions = ParseExportArguments({"--time", "0.5-2", "r.mkv", "--format", "csv", "--to", "o", "--box",
                                         "1,2,3,4", "--spot", "5,6"},
                                        error);
    ASSERT_TRUE(regions) << error;
    // The range is split at the dash, and a whole number is accepted as seconds: "0.5-2" gives 0.5
    // and 2.0.
    EXPECT_EQ(regions->seconds, (std::pair<double, double>{0.5, 2.0}));
    // Must stop the test on a wrong size, since the next line indexes the vector.
    ASSERT_EQ(regions->regions.size(), 2u);
    EXPECT_EQ(regions->regions[0].label, "Bx1");
    EXPECT_FALSE(regions->correction);
}

TEST(CtlExportArguments, RefusesBadCommandLinesSayingWhy)
{
    struct Case {
        std::vector<std::string> words;
        const char* says;
    };
    const std::vector<std::string> base{"r.mkv", "--to", "o", "--format", "csv"};
    // Appends to a command line that is complete by itself, so that only the added words can cause
    // the refusal.
    auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> words = base;
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    // A dash is both the range separator and a minus sign, so "-1-3" is refused as malformed,
    // whereas "9-3" is well formed but in the wrong order. The last case gives --to a second time
    // with nothing after it.
    const Case cases[] = {
        {{"--to", "o", "--format", "csv"}, "file is missing"},
        {with({"second.mkv"}), "one file only"},
        {{"r.mkv", "--format", "csv"}, "--to DIR is missing"},
        {{"r.mkv", "--to", "o"}, "--format is missing"},
        {{"r.mkv", "--to", "o", "--format", "jpeg"}, "tiff16, tiff-float, csv or png16"},
        {with({"--frames", "9-3"}), "A <= B"},
        {with({"--frames", "-1-3"}), "--frames needs"},
        {with({"--frames", "3"}), "--frames needs"},
        {with({"--time", "1-x"}), "--time needs"},
        {with({"--time", "nan-1"}), "--time needs"},
        {with({"--frames", "1-2", "--time", "0-1"}), "exclude each other"},
        {{"r.mkv", "--to", "o", "--format", "tiff16", "--spot", "1,1"}, "CSV only"},
        {with({"--emissivity", "2"}), "0.10 to 1.00"},
        {with({"--seconds", "3"}), "not export options"},
        {with({"--to"}), "--to needs a value"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
        std::string error;
        EXPECT_FALSE(ParseExportArguments(c.words, error)) << c.says;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    std::string error;
    // Help is accepted although file, folder and format are all missing.
    EXPECT_TRUE(ParseExportArguments({"--help"}, error)->help);
}

}  // namespace
