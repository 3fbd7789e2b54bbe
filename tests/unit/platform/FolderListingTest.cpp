/*
 * Runs ListSubfolders on a temporary tree that the fixture makes for each test and removes
 * afterwards, and checks the sorted names and the outcomes Listed, Missing and Unreadable.
 */
#include "FolderListing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TempTree : ::testing::Test {
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array.
        char pattern[] = "/tmp/vexo-folders.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // mkdtemp gives mode 0700, which would stop user 65534 at the root before it ever reached
        // the locked folder.
        fs::permissions(root, fs::perms(0755));
    }
    void TearDown() override
    {
        std::error_code ignored;
        // An ordinary user cannot empty a folder without permissions, so the owner's rights come
        // back first. Where no locked folder exists, the error is dropped.
        fs::permissions(root / "locked", fs::perms::owner_all, ignored);
        fs::remove_all(root);
    }
    fs::path root;
};

}  // namespace

TEST_F(TempTree, ListsFoldersOnlySortedWithoutRegardToCase)
{
    for (const char* name : {"beta", "ALPHA", "Gamma", ".hidden", "alpha2"})
        fs::create_directory(root / name);
    std::ofstream(root / "file.txt") << "x";
    // A link is listed when its target is a folder.
    fs::create_directory_symlink(root / "beta", root / "link-to-beta");
    fs::create_symlink(root / "file.txt", root / "link-to-file");

    const FolderListing listing = ListSubfolders(root.string());
    EXPECT_EQ(listing.status, FolderListing::Status::Listed);
    EXPECT_EQ(listing.names,
              (std::vector<std::string>{".hidden", "ALPHA", "alpha2", "beta", "Gamma", "link-to-beta"}));
}

TEST_F(TempTree, UnreadableAndMissingFoldersAreToldApart)
{
    EXPECT_EQ(ListSubfolders((root / "gone").string()).status, FolderListing::Status::Missing);
    fs::create_directory(root / "locked");
    fs::create_directory(root / "locked" / "inner");
    fs::permissions(root / "locked", fs::perms::none);
    // The super-user reads every folder: look as an ordinary user would.
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        ASSERT_EQ(seteuid(65534), 0);
    }
    const FolderListing listing = ListSubfolders((root / "locked").string());
    // Back to user 0 before the checks, so that TearDown can remove the tree.
    if (asRoot) {
        ASSERT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(listing.status, FolderListing::Status::Unreadable);
    EXPECT_TRUE(listing.names.empty());
}
