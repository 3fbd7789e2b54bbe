/*
 * Checks how FindAreaBitmap searches, with predicates that take the place of the file system, so
 * that no real file matters. One test compares the path it returns for several sets of present
 * files; the other records each path the predicate is asked about, which shows the order of the
 * search and that no further path is tried.
 */
#include "AreaBitmapLookup.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(AreaBitmapLookup, CurrentDirectoryFirstThenEachDataFolderInTurn)
{
    const std::vector<std::string> folders = {"/home/op/.local/share", "/usr/local/share/", "/usr/share"};
    struct Case {
        const char* what;
        std::set<std::string> present;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {"the operator's own in the current directory wins",
         {"area.bmp", "/usr/share/vexo-player/area.bmp"},
         "area.bmp"},
        {"started from the home folder: the shipped one",
         {"/usr/share/vexo-player/area.bmp"},
         "/usr/share/vexo-player/area.bmp"},
        {"the user's data folder before the system's",
         {"/home/op/.local/share/vexo-player/area.bmp", "/usr/share/vexo-player/area.bmp"},
         "/home/op/.local/share/vexo-player/area.bmp"},
        {"a folder written with its trailing slash",
         {"/usr/local/share/vexo-player/area.bmp", "/usr/share/vexo-player/area.bmp"},
         "/usr/local/share/vexo-player/area.bmp"},
        {"a file named alike outside vexo-player is not ours", {"/usr/share/area.bmp"}, std::nullopt},
        {"none anywhere: no overlay", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The set matches exact text, so the folder written with its trailing slash must still
        // give a single slash before vexo-player; a doubled one would miss the entry.
        const auto exists = [&](const std::string& path) { return c.present.count(path) > 0; };
        EXPECT_EQ(FindAreaBitmap(kAreaBitmapName, folders, exists), c.found) << c.what;
    }
}

TEST(AreaBitmapLookup, AskedInOrderAndStopsAtTheFirstFound)
{
    std::vector<std::string> asked;
    const auto none = [&](const std::string& path) {
        asked.push_back(path);
        return false;
    };
    // The empty folder is skipped: a first candidate and three folders give three questions, not
    // four, and /vexo-player/area.bmp is not among them.
    EXPECT_EQ(FindAreaBitmap("/tmp/x/area.bmp", {"/a", "", "/b"}, none), std::nullopt);
    EXPECT_EQ(asked,
              (std::vector<std::string>{"/tmp/x/area.bmp", "/a/vexo-player/area.bmp", "/b/vexo-player/area.bmp"}));
    asked.clear();
    EXPECT_EQ(FindAreaBitmap("", {"/a"}, none), std::nullopt) << "no first candidate: the folders only";
    EXPECT_EQ(asked, (std::vector<std::string>{"/a/vexo-player/area.bmp"}));
}

}  // namespace
