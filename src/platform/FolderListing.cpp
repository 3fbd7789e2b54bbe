/*
 * Reads a directory entry by entry, keeps those that IsFolder accepts and sorts their names.
 * Errors from opening and from reading both pass through StatusOf, and names gathered before a
 * read error stay in the result.
 */
#include "FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool IsFolder(const std::string& parent, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    // stat follows links, so a link counts by its target and a dangling one is no folder.
    // DT_UNKNOWN comes from file systems that don't report entry types.
    struct stat info {};
    const std::string full = parent + (parent.empty() || parent.back() != '/' ? "/" : "") + entry.d_name;
    return stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

FolderListing::Status StatusOf(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return FolderListing::Status::Unreadable;
    case ENOENT:
    case ENOTDIR:
        return FolderListing::Status::Missing;
    default:
        return FolderListing::Status::Failed;
    }
}

}  // namespace

FolderListing ListSubfolders(const std::string& path)
{
    FolderListing listing;
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir) {
        listing.status = StatusOf(errno);
        return listing;
    }
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (IsFolder(path, *entry))
            listing.names.emplace_back(entry->d_name);
        // readdir returns null both at the end and on error, and only errno tells them apart; the
        // stat in IsFolder may have set it.
        errno = 0;
    }
    if (errno != 0)
        listing.status = StatusOf(errno);
    std::sort(listing.names.begin(), listing.names.end(), [](const std::string& a, const std::string& b) {
        const int folded = strcasecmp(a.c_str(), b.c_str());
        // "Data" and "data" fold to equal, so byte order puts "Data" first.
        return folded != 0 ? folded < 0 : a < b;
    });
    return listing;
}
