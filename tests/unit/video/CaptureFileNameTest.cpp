// Names and paths of snapshot and recording files.

#include "CaptureFileName.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// std::tm counts years from 1900 and months from 0: At(2008, 3, 14, ...) stores 108 and 2. The
// weekday and the day of the year stay 0, so a name must not depend on them.
std::tm At(int year, int month, int day, int hour, int minute, int second)
{
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(CaptureFileName, LocalDateAndTimeWithLeadingZeros)
{
    EXPECT_EQ(CaptureFileName(At(2008, 3, 14, 9, 30, 5), ".bmp"), "20080314_093005.bmp");
    EXPECT_EQ(CaptureFileName(At(2026, 12, 31, 23, 59, 59), ".avi"), "20261231_235959.avi");
    EXPECT_EQ(CaptureFilePath("/home/op/snaps", "20080314_093005.bmp"), "/home/op/snaps/20080314_093005.bmp");
}

TEST(CaptureFileName, RecordingNeverTakesTheNameOfAFileThatIsThere)
{
    struct Case {
        std::set<std::string> present;
        std::string wanted;
        std::string given;
    };
    // The suffix goes before the extension, starts at -2 and counts up to the first free name:
    // with a.mkv and a-2.mkv present, a-3.mkv is given.
    const Case cases[] = {
        {{}, "/v/20260101_000000.avi", "/v/20260101_000000.avi"},
        {{"/v/20260101_000000.avi"}, "/v/20260101_000000.avi", "/v/20260101_000000-2.avi"},
        {{"/v/a.mkv", "/v/a-2.mkv"}, "/v/a.mkv", "/v/a-3.mkv"},
        {{"/v.d/a"}, "/v.d/a", "/v.d/a-2"},  // a dot in the folder is no extension
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeFilePath(c.wanted, [&](const std::string& path) { return c.present.count(path) != 0; }),
                  c.given);
}

// Two snapshots within one second: the second keeps the first's bitmap and the 16-bit PNG beside
// it, and its own PNG takes the suffix of its bitmap.
TEST(CaptureFileName, SnapshotNeverTakesTheNameOfABitmapOrPngThatIsThere)
{
    struct Case {
        const char* name;
        std::set<std::string> present;
        std::string bitmap;
        std::string png;
    };
    const std::string wanted = "/s/20080314_093005.bmp";
    // Bitmap and PNG are one pair, and a name is free only if both are. With the PNG alone taken,
    // the bitmap still moves to -2, although its own first name is free.
    const Case cases[] = {
        {"free name", {}, "/s/20080314_093005.bmp", "/s/20080314_093005.png"},
        {"bitmap taken", {"/s/20080314_093005.bmp"}, "/s/20080314_093005-2.bmp", "/s/20080314_093005-2.png"},
        {"bitmap and png taken", {"/s/20080314_093005.bmp", "/s/20080314_093005.png"}, "/s/20080314_093005-2.bmp",
         "/s/20080314_093005-2.png"},
        {"png alone taken", {"/s/20080314_093005.png"}, "/s/20080314_093005-2.bmp", "/s/20080314_093005-2.png"},
        {"-2 taken", {"/s/20080314_093005.bmp", "/s/20080314_093005-2.bmp", "/s/20080314_093005-2.png"},
         "/s/20080314_093005-3.bmp", "/s/20080314_093005-3.png"},
    };
    for (const Case& c : cases) {
        const std::string bitmap =
            FreeSnapshotPath(wanted, [&](const std::string& path) { return c.present.count(path) != 0; });
        EXPECT_EQ(bitmap, c.bitmap) << c.name;
        // RawSnapshotPath gets the chosen bitmap path but not the predicate, so it cannot look for
        // a free name itself. FreeSnapshotPath must have ruled out a taken PNG before, or the
        // second snapshot would overwrite the first one's.
        EXPECT_EQ(RawSnapshotPath(bitmap), c.png) << c.name;
    }
}

}  // namespace
